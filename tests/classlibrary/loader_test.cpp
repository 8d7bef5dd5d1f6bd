// The class-library loader: failures leave nothing loaded, references and objects
// keep a library loaded, and the last of them unloads it.
#include "loadertest.h"
#include "test_drawer.h"

#include <cstdio>
#include <muimaster/classlibrary.h>
#include <vector>

namespace {

// Every failure case ends by checking that this library was never mapped.
constexpr CONST_STRPTR kGood = "loadertest.mcc";

using ClassLibraryLoader = DrawerTest;

// Each failure must return null, leave the library neither registered nor mapped, and print only
// the expected debug lines.
TEST_F(ClassLibraryLoader, FailuresLeaveNothingLoaded)
{
    // A file that is not a shared object at all.
    const std::string notALibrary = MuiPath("notalibrary.mcc");
    // A text file with the .mcc suffix: the loader finds the file but cannot load it as a shared
    // object.
    std::FILE* file = std::fopen(notALibrary.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("just text\n", file);
    std::fclose(file);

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
        // Earlier debug output is discarded, so the next capture holds only this case's lines.
        DebugCaptureTake();
        EXPECT_EQ(OpenClassLibrary(c.fileName), nullptr) << c.name;
        const std::string printed = DebugCaptureTake();
        for (const std::string& text : c.printed) {
            EXPECT_NE(printed.find(text), std::string::npos) << c.name << ": " << printed;
        }
        for (const std::string& text : c.notPrinted) {
            EXPECT_EQ(printed.find(text), std::string::npos) << c.name << ": " << printed;
        }
        // Loaded state is checked only for a real name; the null case checks that opening and
        // object creation both refuse it.
        if (c.fileName != nullptr) {
            EXPECT_FALSE(ClassLibraryLoaded(c.fileName)) << c.name;
            EXPECT_FALSE(MappedInProcess(c.fileName)) << c.name;
        }
        // Object creation must refuse every name that opening refuses.
        EXPECT_EQ(NewClassLibraryObject(c.fileName, nullptr), nullptr) << c.name;
    }
    // Several refused names lead to the good library by a path or an assign; none of them may have
    // mapped it.
    EXPECT_FALSE(MappedInProcess(kGood)) << "a refused name loaded the library";
    std::remove(notALibrary.c_str());
}

TEST_F(ClassLibraryLoader, ReferencesKeepTheLibraryLoaded)
{
    Class* cl = OpenClassLibrary(kGood);
    ASSERT_NE(cl, nullptr);
    EXPECT_TRUE(ClassLibraryLoaded(kGood));
    EXPECT_STREQ(cl->cl_Super->cl_ID, "Area.mui");
    // Each open counts a reference, so the two opens here need two closes before the library
    // unloads.
    EXPECT_EQ(OpenClassLibrary(kGood), cl) << "a second open gives the same class";

    CloseClassLibrary(cl);
    EXPECT_TRUE(ClassLibraryLoaded(kGood)) << "one reference is left";
    CloseClassLibrary(cl);
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
    EXPECT_FALSE(MappedInProcess(kGood));
    // A close past the last reference and a close of null must both do nothing.
    CloseClassLibrary(cl); // one close too many: nothing happens
    CloseClassLibrary(nullptr);
}

TEST_F(ClassLibraryLoader, ObjectKeepsTheLibraryLoaded)
{
    IPTR tags[] = {MUIA_Loadertest_Value, 21, TAG_DONE};
    // A raw tag list sets the value to 21 at creation, and Double must answer 42.
    Object* obj = NewClassLibraryObject(kGood, reinterpret_cast<TagItem*>(tags));
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(ClassLibraryLoaded(kGood));
    EXPECT_EQ(DoMethod(obj, MUIM_Loadertest_Double), 42U);
    DisposeObject(obj);
    // The object held the only reference, so disposing of it must unload and unmap the library.
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
    EXPECT_FALSE(MappedInProcess(kGood));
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
    // Each object keeps the library loaded after the reference is closed; only the last dispose
    // unloads it.
    CloseClassLibrary(cl);
    EXPECT_EQ(DoMethod(objects[0], MUIM_Loadertest_Double), 6U);
    DisposeObject(objects[0]);
    EXPECT_TRUE(ClassLibraryLoaded(kGood)) << "an object is left";
    EXPECT_EQ(DoMethod(objects[1], MUIM_Loadertest_Double), 10U);
    DisposeObject(objects[1]);
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
    EXPECT_FALSE(MappedInProcess(kGood));
}

TEST_F(ClassLibraryLoader, RefusedObjectUnloads)
{
    // With Refuse set the object declines creation, and the loader must then drop the library it
    // loaded for it.
    IPTR tags[] = {MUIA_Loadertest_Refuse, TRUE, TAG_DONE};
    EXPECT_EQ(NewClassLibraryObject(kGood, reinterpret_cast<TagItem*>(tags)), nullptr);
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
    EXPECT_FALSE(MappedInProcess(kGood));
}

} // namespace
