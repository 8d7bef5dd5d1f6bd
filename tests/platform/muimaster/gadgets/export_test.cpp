// Gadgets with an export identifier give their values to the application's stored
// settings and take them back, notifying as if the user had set them.
#include "gadget_window.h"

#include <dos/dos.h>
#include <unistd.h>

namespace {

using Export = GadgetWindow;

TEST_F(Export, StringCycleAndNumericValuesComeBack)
{
    static CONST_STRPTR modes[] = {"Drum", "Piano", "Debug", nullptr};
    Object* path = MUI_NewObject(MUIC_String, MUIA_ExportID, 1, MUIA_String_Contents,
                                 "Sounds/Default/Akkord 09.wav", TAG_DONE);
    Object* trim =
        MUI_NewObject(MUIC_Numericbutton, MUIA_ExportID, 11, MUIA_Numeric_Max, 50, TAG_DONE);
    Object* volume =
        MUI_NewObject(MUIC_Slider, MUIA_ExportID, 29, MUIA_Numeric_Value, 100, TAG_DONE);
    Object* mode =
        MUI_NewObject(MUIC_Cycle, MUIA_ExportID, 30, MUIA_Cycle_Entries, modes, TAG_DONE);
    // The process id keeps runs in parallel from sharing one settings file; appBase is set before
    // Open because Open passes it as the application base.
    const std::string base = "GADGETEXPORT" + std::to_string(getpid());
    appBase = base;
    ASSERT_TRUE(Open({path, trim, volume, mode}));

    SetAttrs(path, MUIA_String_Contents, "/music/kick.wav", TAG_DONE);
    SetAttrs(trim, MUIA_Numeric_Value, 7, TAG_DONE);
    SetAttrs(volume, MUIA_Numeric_Value, 42, TAG_DONE);
    SetAttrs(mode, MUIA_Cycle_Active, 2, TAG_DONE);
    // Stores the four values just set under the application base in ENV:.
    DoMethod(app, MUIM_Application_Save, MUIV_Application_Save_ENV);

    // Every value is changed before loading, so only a real load brings each one back.
    SetAttrs(path, MUIA_String_Contents, "other.wav", TAG_DONE);
    SetAttrs(trim, MUIA_Numeric_Value, 0, TAG_DONE);
    SetAttrs(volume, MUIA_Numeric_Value, 100, TAG_DONE);
    SetAttrs(mode, MUIA_Cycle_Active, 0, TAG_DONE);
    // Watching starts after these changes, so only the load's set of the text is recorded.
    Watch(path, MUIA_String_Contents);
    DoMethod(app, MUIM_Application_Load, MUIV_Application_Load_ENV);
    EXPECT_EQ(TextOf(path), "/music/kick.wav");
    EXPECT_EQ(Seen().size(), 1U) << "the loaded text notifies";
    IPTR value = 0;
    GetAttr(MUIA_Numeric_Value, trim, &value);
    EXPECT_EQ(value, 7U);
    GetAttr(MUIA_Numeric_Value, volume, &value);
    EXPECT_EQ(value, 42U);
    GetAttr(MUIA_Cycle_Active, mode, &value);
    EXPECT_EQ(value, 2U);
    // Deletes the settings file named from the base, ENV:<base>.settings, so a later run starts
    // without it.
    DeleteFile(("ENV:" + base + ".settings").c_str());
}

} // namespace
