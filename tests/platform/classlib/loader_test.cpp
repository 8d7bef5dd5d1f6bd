// The class-library loader: failures leave nothing loaded, references and objects
// keep a library open, and the last of them closes it; its code stays loaded for the
// next open.
#include "loadertest.h"
#include "test_drawer.h"

#include <cstdio>
#include <muimaster/classlibrary.h>
#include <vector>

namespace {

constexpr CONST_STRPTR kGood = "loadertest.mcc";

using ClassLibraryLoader = DrawerTest;

TEST_F(ClassLibraryLoader, FailuresLeaveNothingLoaded)
{
    // A file that is not a shared object at all.
    const std::string notALibrary = MuiPath("notalibrary.mcc");
    std::FILE* file = std::fopen(notALibrary.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("just text\n", file);
    std::fclose(file);

    const bool goodMapped = MappedInProcess(kGood);
    const std::string overlong = std::string(300, 'a') + ".mcc";
    struct Case {
        const char* name;
        CONST_STRPTR fileName;
        std::vector<std::string> printed; // what the debug output must show
        std::vector<std::string> notPrinted;
    };
    const Case cases[] = {
        {"missing file", "missing.mcc", {}, {}},
        {"not a shared object", "notalibrary.mcc", {"notalibrary.mcc"}, {}},
        {"no MCC_Query", "noquery.mcc", {"noquery.mcc has no MCC_Query"}, {"noquery.mcc open"}},
        {"open entry refuses", "refuses.mcc", {"refuses.mcc open"}, {"refuses.mcc closed"}},
        {"MCC_Query(0) gives nothing",
         "nullquery.mcc",
         {"nullquery.mcc open", "nullquery.mcc closed"},
         {}},
        {"name leading out of the drawer", "../mui/loadertest.mcc", {}, {}},
        {"name with an assign", "PROGDIR:loadertest.mcc", {}, {}},
        {"name longer than a file name can be", overlong.c_str(), {}, {}},
        {"empty name", "", {}, {}},
        {"no name", nullptr, {}, {}},
    };
    for (const Case& c : cases) {
        // A refused name may name the good library's file, which an earlier test may
        // have loaded.
        const bool mappedBefore = c.fileName != nullptr && MappedInProcess(c.fileName);
        DebugCaptureTake();
        EXPECT_EQ(OpenClassLibrary(c.fileName), nullptr) << c.name;
        const std::string printed = DebugCaptureTake();
        for (const std::string& text : c.printed) {
            EXPECT_NE(printed.find(text), std::string::npos) << c.name << ": " << printed;
        }
        for (const std::string& text : c.notPrinted) {
            EXPECT_EQ(printed.find(text), std::string::npos) << c.name << ": " << printed;
        }
        if (c.fileName != nullptr) {
            EXPECT_FALSE(ClassLibraryLoaded(c.fileName)) << c.name;
            EXPECT_EQ(MappedInProcess(c.fileName), mappedBefore) << c.name;
        }
        EXPECT_EQ(NewClassLibraryObject(c.fileName, nullptr), nullptr) << c.name;
    }
    EXPECT_EQ(MappedInProcess(kGood), goodMapped) << "a refused name loaded the library";
    std::remove(notALibrary.c_str());
}

TEST_F(ClassLibraryLoader, ReferencesKeepTheLibraryLoaded)
{
    Class* cl = OpenClassLibrary(kGood);
    ASSERT_NE(cl, nullptr);
    EXPECT_TRUE(ClassLibraryLoaded(kGood));
    EXPECT_STREQ(cl->cl_Super->cl_ID, "Area.mui");
    EXPECT_EQ(OpenClassLibrary(kGood), cl) << "a second open gives the same class";

    CloseClassLibrary(cl);
    EXPECT_TRUE(ClassLibraryLoaded(kGood)) << "one reference is left";
    CloseClassLibrary(cl);
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
    EXPECT_TRUE(MappedInProcess(kGood)) << "the code stays loaded";
    CloseClassLibrary(cl); // one close too many: nothing happens
    CloseClassLibrary(nullptr);
}

// A library closed with its last object opens again, from the code still loaded, for
// the next one.
TEST_F(ClassLibraryLoader, ObjectKeepsTheLibraryOpenAndTheNextOpensItAgain)
{
    for (IPTR value : {21, 5}) {
        IPTR tags[] = {MUIA_Loadertest_Value, value, TAG_DONE};
        Object* obj = NewClassLibraryObject(kGood, reinterpret_cast<TagItem*>(tags));
        ASSERT_NE(obj, nullptr) << value;
        EXPECT_TRUE(ClassLibraryLoaded(kGood)) << value;
        EXPECT_EQ(DoMethod(obj, MUIM_Loadertest_Double), 2 * value);
        DisposeObject(obj);
        EXPECT_FALSE(ClassLibraryLoaded(kGood)) << value;
        EXPECT_TRUE(MappedInProcess(kGood)) << value;
    }
}

// A library whose code stays loaded still answers as its open entry does when it opens
// again: refused without muimaster.library, open once it is back.
TEST_F(ClassLibraryLoader, AnOpenAgainCanBeRefused)
{
    CloseClassLibrary(OpenClassLibrary(kGood));
    ASSERT_TRUE(MappedInProcess(kGood));
    ExecSetLibraryVersion("muimaster.library", -1);
    EXPECT_EQ(OpenClassLibrary(kGood), nullptr);
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
    ExecResetLibraries();
    Class* cl = OpenClassLibrary(kGood);
    ASSERT_NE(cl, nullptr);
    EXPECT_TRUE(ClassLibraryLoaded(kGood));
    CloseClassLibrary(cl);
}

TEST_F(ClassLibraryLoader, ObjectOutlivesTheReference)
{
    Class* cl = OpenClassLibrary(kGood);
    ASSERT_NE(cl, nullptr);
    std::vector<Object*> objects;
    for (IPTR value : {3, 5}) {
        objects.push_back(NewObject(cl, nullptr, MUIA_Loadertest_Value, value, TAG_DONE));
        ASSERT_NE(objects.back(), nullptr);
    }
    CloseClassLibrary(cl);
    EXPECT_EQ(DoMethod(objects[0], MUIM_Loadertest_Double), 6U);
    DisposeObject(objects[0]);
    EXPECT_TRUE(ClassLibraryLoaded(kGood)) << "an object is left";
    EXPECT_EQ(DoMethod(objects[1], MUIM_Loadertest_Double), 10U);
    DisposeObject(objects[1]);
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
}

TEST_F(ClassLibraryLoader, RefusedObjectClosesTheLibrary)
{
    IPTR tags[] = {MUIA_Loadertest_Refuse, TRUE, TAG_DONE};
    EXPECT_EQ(NewClassLibraryObject(kGood, reinterpret_cast<TagItem*>(tags)), nullptr);
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
}

} // namespace
