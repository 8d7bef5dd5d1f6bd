// Objects of class libraries made by name through MUI, in windows like any area.
#include "recorder.h"
#include "testclass.h"

#include <dos/dos.h>
#include <muimaster/classlibrary.h>
#include <string>

namespace {

constexpr CONST_STRPTR kLibrary = "muitestclass.mcc";

class ClassLibraries : public ::testing::Test {
protected:
    // The library is looked up in the program drawer: SetUp points that drawer at TEST_DRAWER and
    // keeps the former PROGDIR so TearDown can restore it.
    void SetUp() override
    {
        saved = AssignFolder("PROGDIR");
        SetProgramDrawer(TEST_DRAWER);
    }
    void TearDown() override { SetProgramDrawer(saved.c_str()); }
    std::string saved;
};

TEST_F(ClassLibraries, MUINewObjectLoadsTheLibraryByName)
{
    Object* obj = MUI_NewObject(kLibrary, MUIA_Testclass_Value, 4, TAG_DONE);
    ASSERT_NE(obj, nullptr);
    // MUI_NewObject opens the library itself; nothing opens it explicitly.
    EXPECT_TRUE(ClassLibraryLoaded(kLibrary));
    IPTR value = 0;
    GetAttr(MUIA_Testclass_Value, obj, &value);
    EXPECT_EQ(value, 4U);
    // MUIM_Testclass_Double returns twice the value, so 4 gives 8.
    EXPECT_EQ(DoMethod(obj, MUIM_Testclass_Double), 8U);

    // An area among others: laid out by its MUIM_AskMinMax, notifying as any object.
    Object* recorder = NewRecorder();
    DoMethod(obj, MUIM_Notify, MUIA_Testclass_Value, MUIV_EveryTime, recorder, 2,
             MUIM_Recorder_Call, MUIV_TriggerValue);
    TestApp test = OpenTestApp(MUI_NewObject(MUIC_Group, Child, obj, TAG_DONE));
    ASSERT_NE(test.app, nullptr);
    MuiTestProcess(test.app);
    EXPECT_EQ(_mwidth(obj), 30);
    EXPECT_EQ(_mheight(obj), 20);
    SetAttrs(obj, MUIA_Testclass_Value, 6, TAG_DONE);
    // Setting the value to 6 notifies the recorder once, with 6 as its argument.
    ASSERT_EQ(testsupport::NotedBy(recorder).size(), 1U);
    EXPECT_EQ(testsupport::NotedBy(recorder)[0].args[0], 6U);
    MUI_DisposeObject(test.app);
    MUI_DisposeObject(recorder);
    // Disposing the application, and with it the object, unloads the library.
    EXPECT_FALSE(ClassLibraryLoaded(kLibrary)) << "closed with its last object";
}

TEST_F(ClassLibraries, AMissingLibraryFailsItsGroup)
{
    EXPECT_EQ(MUI_NewObject("absent.mcc", TAG_DONE), nullptr);
    // A group given a null child fails as a whole; the library member it did get is disposed, so
    // the library is unloaded again.
    EXPECT_EQ(MUI_NewObject(MUIC_Group, Child, MUI_NewObject(kLibrary, TAG_DONE), Child,
                            MUI_NewObject("absent.mcc", TAG_DONE), TAG_DONE),
              nullptr);
    EXPECT_FALSE(ClassLibraryLoaded(kLibrary)) << "the member made was disposed";
}

// A subclass of the library's class made by its name sees the methods first.
IPTR SubDispatcher(Class* cl, Object* obj, Msg msg)
{
    // Adds 1 to the library's doubled value: value 10 gives 2 * 10 + 1 = 21.
    if (msg->MethodID == MUIM_Testclass_Double) {
        return 1 + DoSuperMethodA(cl, obj, msg);
    }
    return DoSuperMethodA(cl, obj, msg);
}

TEST_F(ClassLibraries, ACustomClassOnTheLibraryByName)
{
    MUI_CustomClass* sub = MUI_CreateCustomClass(nullptr, kLibrary, nullptr, 0, SubDispatcher);
    ASSERT_NE(sub, nullptr);
    Object* obj = NewObject(sub->mcc_Class, nullptr, MUIA_Testclass_Value, 10, TAG_DONE);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(DoMethod(obj, MUIM_Testclass_Double), 21U);
    MUI_DisposeObject(obj);
    EXPECT_TRUE(MUI_DeleteCustomClass(sub));
}

TEST(BuiltinClasses, CustomClassesOnEveryBuiltinClassByName)
{
    // Each of these 14 names must accept a custom class and let it be deleted again; all use the
    // same instance size of 8.
    const CONST_STRPTR names[] = {
        MUIC_Notify,      MUIC_Family,      MUIC_Menustrip, MUIC_Menu,      MUIC_Menuitem,
        MUIC_Application, MUIC_Window,      MUIC_Area,      MUIC_Rectangle, MUIC_Group,
        MUIC_Virtgroup,   MUIC_Scrollgroup, MUIC_Balance,   MUIC_Process};
    for (CONST_STRPTR name : names) {
        MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, name, nullptr, 8, SubDispatcher);
        ASSERT_NE(mcc, nullptr) << name;
        EXPECT_TRUE(MUI_DeleteCustomClass(mcc)) << name;
    }
}

} // namespace
