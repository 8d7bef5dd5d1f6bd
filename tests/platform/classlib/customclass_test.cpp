// MUI custom classes on top of a public class, a class library, or another custom
// class; a class library stays open while a custom class is made on top of it.
#include "loadertest.h"
#include "test_drawer.h"

#include <muimaster/classlibrary.h>
#include <muimaster/customclass.h>

namespace {

// Library file name, used both as the superclass name and to ask whether the library is loaded.
constexpr CONST_STRPTR kGood = "loadertest.mcc";
// The only method SubDispatcher answers itself; every other method goes on to the superclass.
constexpr IPTR MUIM_Sub_Triple = 0x7E0001;

// Instance data of the custom classes; its size is passed to MUI_CreateCustomClass.
struct SubData {
    IPTR calls;
};

IPTR SubDispatcher(Class* cl, Object* obj, Msg msg)
{
    if (msg->MethodID == MUIM_Sub_Triple) {
        ++InstData<SubData>(cl, obj)->calls;
        IPTR value = 0;
        // OM_GET is passed on, so the library's class answers with the value it stored at
        // creation; a value of 4 gives 12.
        GetAttr(MUIA_Loadertest_Value, obj, &value);
        return 3 * value;
    }
    return DoSuperMethodA(cl, obj, msg);
}

using MuiCustomClass = DrawerTest;

TEST_F(MuiCustomClass, ClassLibraryStaysWhileASubclassExists)
{
    MUI_CustomClass* mcc =
        MUI_CreateCustomClass(nullptr, kGood, nullptr, sizeof(SubData), SubDispatcher);
    ASSERT_NE(mcc, nullptr);
    EXPECT_TRUE(ClassLibraryLoaded(kGood));
    ASSERT_NE(mcc->mcc_Super, nullptr);
    // The chain runs from the custom class to the library's class and from there to "Area.mui".
    EXPECT_EQ(mcc->mcc_Class->cl_Super, mcc->mcc_Super);
    EXPECT_STREQ(mcc->mcc_Super->cl_Super->cl_ID, "Area.mui");

    Object* obj = NewObject(mcc->mcc_Class, nullptr, MUIA_Loadertest_Value, 4, TAG_DONE);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(DoMethod(obj, MUIM_Sub_Triple), 12U);
    EXPECT_EQ(DoMethod(obj, MUIM_Loadertest_Double), 8U) << "passed on to the library's class";
    // The doubling went to the superclass and did not count, so only the triple is counted.
    EXPECT_EQ(InstData<SubData>(mcc->mcc_Class, obj)->calls, 1U);

    // The refusal leaves the class in place, so the delete below can still succeed once the object
    // is gone.
    EXPECT_FALSE(MUI_DeleteCustomClass(mcc)) << "an object of the class exists";
    DisposeObject(obj);
    EXPECT_TRUE(ClassLibraryLoaded(kGood)) << "the custom class still holds the library";
    EXPECT_TRUE(MUI_DeleteCustomClass(mcc));
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
}

TEST_F(MuiCustomClass, OnAPublicClassAndOnAnotherCustomClass)
{
    MUI_CustomClass* base =
        MUI_CreateCustomClass(nullptr, "Area.mui", nullptr, sizeof(SubData), SubDispatcher);
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->mcc_Super, FindClass("Area.mui"));
    // A null superclass name together with base as the third argument puts derived on top of base.
    MUI_CustomClass* derived = MUI_CreateCustomClass(nullptr, nullptr, base, 8, SubDispatcher);
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->mcc_Super, base->mcc_Class);

    // The derived class has to be deleted before base can be.
    EXPECT_FALSE(MUI_DeleteCustomClass(base)) << "a custom class is made on top of it";
    EXPECT_TRUE(MUI_DeleteCustomClass(derived));
    EXPECT_TRUE(MUI_DeleteCustomClass(base));
}

TEST_F(MuiCustomClass, Refusals)
{
    struct Case {
        const char* name;
        CONST_STRPTR supername;
        ClassDispatcher dispatcher;
    };
    const Case cases[] = {
        {"unknown public class", "Nothing.mui", SubDispatcher},
        {"missing class library", "missing.mcc", SubDispatcher},
        {"class library without MCC_Query", "noquery.mcc", SubDispatcher},
        {"no superclass at all", nullptr, SubDispatcher},
        {"no dispatcher", "Area.mui", nullptr},
        {"no dispatcher on a class library", kGood, nullptr},
    };
    // Whether kGood's code was already mapped by an earlier test; no refusal may change that.
    const bool goodMapped = MappedInProcess(kGood);
    for (const Case& c : cases) {
        EXPECT_EQ(MUI_CreateCustomClass(nullptr, c.supername, nullptr, 8, c.dispatcher), nullptr)
            << c.name;
        // Even the failures that name kGood must not leave it loaded.
        EXPECT_FALSE(ClassLibraryLoaded(kGood)) << c.name;
        EXPECT_EQ(MappedInProcess(kGood), goodMapped) << c.name;
    }
    // Deleting a null class reports failure.
    EXPECT_FALSE(MUI_DeleteCustomClass(nullptr));
}

} // namespace
