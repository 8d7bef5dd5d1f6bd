// MUIM_Application_Save / _Load: ENVARC and ENV, ENV read first with ENVARC behind
// it, and files that do not read as settings changing nothing.
#include "recorder.h"
#include "settings_folders.h"

#include <cstdio>
#include <cstdlib>
#include <dos/dos.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks that MUIM_Application_Save writes exported values to ENVARC or ENV and that
// MUIM_Application_Load reads them back. Loading ENV falls back to ENVARC only when ENV has no
// file, and a file that does not read as settings fails the load and changes nothing. The setting
// class answers MUIM_Export with its text when it was made with one, and otherwise with its
// number. MUIM_Import sets the matching attribute. The fixture makes one number setting with
// export ID 1, one text setting with ID 2 and one with no ID, and keeps every file in private
// folders.
constexpr Tag MUIA_Setting_Number = 0x7F200001;
constexpr Tag MUIA_Setting_Text = 0x7F200002;

struct SettingData {
    // Read straight from the instance data by the fixture's Number(), without OM_GET.
    SIPTR number;
    // Owned, and null for a setting made without text, which then stays a number setting, because
    // OM_SET only overwrites text that already exists.
    std::string* text;
};

// A value holder that stores its text when it has one, else its number.
IPTR SettingDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        if (made != nullptr) {
            TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
            auto* data = InstData<SettingData>(cl, made);
            data->number = static_cast<SIPTR>(GetTagData(MUIA_Setting_Number, 0, tags));
            auto* text = reinterpret_cast<CONST_STRPTR>(GetTagData(MUIA_Setting_Text, 0, tags));
            data->text = text != nullptr ? new std::string(text) : nullptr;
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_DISPOSE:
        delete InstData<SettingData>(cl, obj)->text;
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
        auto* data = InstData<SettingData>(cl, obj);
        TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
        if (TagItem* number = FindTagItem(MUIA_Setting_Number, tags)) {
            data->number = static_cast<SIPTR>(number->ti_Data);
        }
        // A text tag sent to a setting made without text is ignored.
        if (TagItem* text = FindTagItem(MUIA_Setting_Text, tags); text && data->text) {
            *data->text = reinterpret_cast<CONST_STRPTR>(text->ti_Data);
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Export: {
        auto* data = InstData<SettingData>(cl, obj);
        MUI_ExportValue* value = reinterpret_cast<MUIP_Export*>(msg)->value;
        if (data->text != nullptr) {
            value->kind = MUIV_ExportKind_Text;
            // snprintf cuts the text to the size of value->text and always ends it with a zero.
            std::snprintf(value->text, sizeof(value->text), "%s", data->text->c_str());
        } else {
            value->kind = MUIV_ExportKind_Number;
            value->number = data->number;
        }
        return TRUE;
    }
    case MUIM_Import: {
        MUI_ExportValue* value = reinterpret_cast<MUIP_Import*>(msg)->value;
        if (value->kind == MUIV_ExportKind_Text) {
            // Goes through SetAttrs rather than the instance data, so a loaded value reaches
            // notifications on the attribute, as the first test counts.
            SetAttrs(obj, MUIA_Setting_Text, value->text, TAG_DONE);
        } else {
            SetAttrs(obj, MUIA_Setting_Number, value->number, TAG_DONE);
        }
        return TRUE;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

class Settings : public ::testing::Test {
protected:
    void SetUp() override
    {
        settingClass = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(SettingData),
                                             SettingDispatcher);
        ASSERT_NE(settingClass, nullptr);
        // Only objects with MUIA_ExportID take part; unexported has none and must keep whatever
        // value it holds.
        number = NewObject(settingClass->mcc_Class, nullptr, MUIA_ExportID, 1, MUIA_Setting_Number,
                           5, TAG_DONE);
        text = NewObject(settingClass->mcc_Class, nullptr, MUIA_ExportID, 2, MUIA_Setting_Text,
                         "Sounds/Default/Fx 03.wav", TAG_DONE);
        unexported = NewObject(settingClass->mcc_Class, nullptr, MUIA_Setting_Number, 9, TAG_DONE);
        test = OpenTestApp(
            MUI_NewObject(MUIC_Group, Child, number, Child, text, Child, unexported, TAG_DONE));
        ASSERT_NE(test.app, nullptr);
        recorder = NewRecorder();
    }

    void TearDown() override
    {
        // The application, with the settings in it, goes before the recorder they notify and
        // before their class.
        MUI_DisposeObject(test.app);
        MUI_DisposeObject(recorder);
        MUI_DeleteCustomClass(settingClass);
    }

    SIPTR Number(Object* obj)
    {
        return InstData<SettingData>(settingClass->mcc_Class, obj)->number;
    }
    // Valid only for the text setting, which was made with text and so always holds a string.
    std::string Text() { return *InstData<SettingData>(settingClass->mcc_Class, text)->text; }
    void Set(SIPTR n, const char* t)
    {
        SetAttrs(number, MUIA_Setting_Number, n, TAG_DONE);
        SetAttrs(text, MUIA_Setting_Text, t, TAG_DONE);
    }
    std::string EnvFile() const { return folders.EnvFile("Muitest.settings"); }
    std::string EnvArcFile() const { return folders.EnvArcFile("Muitest.settings"); }

    // Built before SetUp runs, so every save and load in a test goes to its private folders.
    PrivateSettingsFolders folders;
    MUI_CustomClass* settingClass = nullptr;
    Object* number = nullptr;
    Object* text = nullptr;
    Object* unexported = nullptr;
    Object* recorder = nullptr;
    TestApp test;
};

TEST_F(Settings, SaveToEnvarcAndEnvThenLoadEnvFirst)
{
    // The text holds a newline and a backslash, which must come back unchanged through the file.
    Set(-6, "Sounds/Default/Hit 09.wav\nsecond \\ line");
    EXPECT_TRUE(DoMethod(test.app, MUIM_Application_Save, MUIV_Application_Save_ENVARC));
    EXPECT_TRUE(std::filesystem::exists(EnvArcFile()));
    EXPECT_FALSE(std::filesystem::exists(EnvFile())) << "ENVARC only";
    Set(7, "env");
    EXPECT_TRUE(DoMethod(test.app, MUIM_Application_Save, MUIV_Application_Save_ENV));
    EXPECT_TRUE(std::filesystem::exists(EnvFile()));

    // The notification is set after the saves, and the list is cleared once Set has made its own
    // notes, so only the load's change is counted.
    DoMethod(number, MUIM_Notify, MUIA_Setting_Number, MUIV_EveryTime, recorder, 2,
             MUIM_Recorder_Call, MUIV_TriggerValue);
    Set(0, "");
    SetAttrs(unexported, MUIA_Setting_Number, 1, TAG_DONE);
    testsupport::NotedBy(recorder).clear();
    // ENV holds 7 and "env" from the second save, while ENVARC still holds -6.
    EXPECT_TRUE(DoMethod(test.app, MUIM_Application_Load, MUIV_Application_Load_ENV));
    EXPECT_EQ(Number(number), 7);
    EXPECT_EQ(Text(), "env");
    EXPECT_EQ(Number(unexported), 1) << "no export identifier, nothing loaded";
    ASSERT_EQ(testsupport::NotedBy(recorder).size(), 1U) << "a loaded value notifies";
    EXPECT_EQ(testsupport::NotedBy(recorder)[0].args[0], 7U);

    std::filesystem::remove(EnvFile());
    EXPECT_TRUE(DoMethod(test.app, MUIM_Application_Load, MUIV_Application_Load_ENV));
    EXPECT_EQ(Number(number), -6) << "ENVARC when ENV has no file";
    EXPECT_EQ(Text(), "Sounds/Default/Hit 09.wav\nsecond \\ line");

    Set(3, "x");
    // Loading ENVARC explicitly reads that file, whatever ENV holds.
    EXPECT_TRUE(DoMethod(test.app, MUIM_Application_Load, MUIV_Application_Load_ENVARC));
    EXPECT_EQ(Number(number), -6);
}

TEST_F(Settings, AFileThatDoesNotReadAsSettingsChangesNothing)
{
    const std::string header = "HARMOREL-MUI-SETTINGS 1\n";
    // The NUL inside the line is part of the content: sizeof - 1 keeps it and drops only the
    // closing zero.
    static const char kBinary[] = "HARMOREL-MUI-SETTINGS 1\n1 N 1\0\n";
    struct Case {
        const char* name;
        std::string content;
    };
    std::string manyValues = header;
    // 5000 well-formed lines with distinct IDs.
    for (int id = 1; id <= 5000; ++id) {
        manyValues += std::to_string(id) + " N 5\n";
    }
    const Case cases[] = {
        {"empty", ""},
        {"foreign", "[General]\nvolume=3\n"},
        {"bad number", header + "1 N 12x\n"},
        {"unknown kind", header + "1 Q 12\n"},
        {"no identifier", header + " N 12\n"},
        {"last line cut", header + "2 T fine\n1 N 12"},
        {"bad escape", header + "2 T a\\qb\n"},
        {"text too long", header + "2 T " + std::string(5000, 'a') + "\n"},
        {"number too large", header + "1 N 99999999999999999999999\n"},
        {"binary", std::string(kBinary, sizeof(kBinary) - 1)},
        {"more values than any application exports", manyValues},
    };
    // A good archived file behind ENV: a damaged ENV does not fall back to it.
    Set(11, "archived");
    // This good ENVARC file sits behind every damaged ENV file and must never be used in its
    // place.
    DoMethod(test.app, MUIM_Application_Save, MUIV_Application_Save_ENVARC);
    std::filesystem::create_directories(std::filesystem::path(EnvFile()).parent_path());
    for (const Case& c : cases) {
        // Each case replaces the whole ENV file, and the values are reset before the load so that
        // any change would show.
        std::ofstream(EnvFile(), std::ios::binary | std::ios::trunc) << c.content;
        Set(1, "kept");
        EXPECT_FALSE(DoMethod(test.app, MUIM_Application_Load, MUIV_Application_Load_ENV))
            << c.name;
        EXPECT_EQ(Number(number), 1) << c.name;
        EXPECT_EQ(Text(), "kept") << c.name;
    }
    // A FIFO in the file's place would block a plain open for ever.
    std::filesystem::remove(EnvFile());
    ASSERT_EQ(mkfifo(EnvFile().c_str(), 0600), 0);
    EXPECT_FALSE(DoMethod(test.app, MUIM_Application_Load, MUIV_Application_Load_ENV));
    EXPECT_EQ(Text(), "kept");
    std::filesystem::remove(EnvFile());
}

TEST_F(Settings, ABaseThatCannotNameAFile)
{
    // An application of its own whose base contains a path step up; with that base, both save and
    // load must fail.
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Base, "../escape", TAG_DONE);
    ASSERT_NE(app, nullptr);
    EXPECT_FALSE(DoMethod(app, MUIM_Application_Save, MUIV_Application_Save_ENV));
    EXPECT_FALSE(DoMethod(app, MUIM_Application_Load, MUIV_Application_Load_ENV));
    MUI_DisposeObject(app);
}

} // namespace
