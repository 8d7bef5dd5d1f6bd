// The packaging every class library shares: version 1.0, its version string, the
// class made at the first open on top of "Area.mui" and deleted at the last, and the
// class query.
#include "test_drawer.h"

#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <muimaster/classlibrary.h>

namespace {

// The class library's file name, found under the test drawer's mui folder through MuiPath.
constexpr CONST_STRPTR kGood = "loadertest.mcc";
constexpr CONST_STRPTR kMuimaster = "muimaster.library";

// How often muimaster.library is open now.
UWORD MuimasterOpenCount()
{
    Library* muimaster = OpenLibrary(kMuimaster, 0);
    if (muimaster == nullptr) {
        return 0;
    }
    // The OpenLibrary call just above counts in lib_OpenCnt, so one is taken off: a count of 3
    // read here means two opens by others. It is read before CloseLibrary, while this open still
    // holds the base; a missing library gives 0.
    const UWORD count = muimaster->lib_OpenCnt - 1;
    CloseLibrary(muimaster);
    return count;
}

class ClassLibraryPackaging : public DrawerTest {
protected:
    void TearDown() override
    {
        // ExecResetLibraries comes first so that a muimaster version set by a test does not reach
        // the next one. EnsureAreaClass puts back the Area.mui class that
        // FirstOpenFailsWithoutArea frees.
        ExecResetLibraries();
        EnsureAreaClass();
        DrawerTest::TearDown();
    }
};

TEST_F(ClassLibraryPackaging, VersionStringIsInTheBinary)
{
    std::ifstream file(MuiPath(kGood), std::ios::binary);
    ASSERT_TRUE(file.is_open());
    // Reads the whole binary into one string. The searched text includes its closing NUL, so the
    // match fails if the version string runs on into a longer one.
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(bytes.find(std::string("$VER: loadertest.mcc 01.00 (04.07.20)") + '\0'),
              std::string::npos);
}

TEST_F(ClassLibraryPackaging, EntriesAnswerAsALibraryDoes)
{
    const UWORD muimasterBefore = MuimasterOpenCount();
    Class* cl = OpenClassLibrary(kGood);
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(MuimasterOpenCount(), muimasterBefore + 1) << "the first open opens muimaster";

    // RTLD_NOLOAD gives a handle only to a file OpenClassLibrary has already mapped, so the
    // entries below belong to the library that is open now. The handle holds a reference until the
    // dlclose further down.
    void* handle = dlopen(MuiPath(kGood).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto open = reinterpret_cast<ClassLibOpenFunc>(dlsym(handle, kClassLibOpenEntry));
    auto close = reinterpret_cast<ClassLibCloseFunc>(dlsym(handle, kClassLibCloseEntry));
    auto query = reinterpret_cast<MCCQueryFunc>(dlsym(handle, kMCCQueryEntry));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(query, nullptr);
    // A null lookup by name means the info record is not among the exported symbols.
    EXPECT_EQ(dlsym(handle, "kClassLibraryInfo"), nullptr) << "only the entries are exported";

    struct QueryCase {
        LONG which;
        IPTR answer;
    };
    // Only 0 answers with the class made at the first open; 1, 2 and -1 each answer 0.
    for (const QueryCase& c :
         {QueryCase{0, ToIPTR(cl)}, QueryCase{1, 0}, QueryCase{-1, 0}, QueryCase{2, 0}}) {
        EXPECT_EQ(query(c.which), c.answer) << "MCC_Query(" << c.which << ")";
    }

    // A second open only counts; the class stays the one made at the first.
    Library* base = open();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->lib_Version, 1);
    EXPECT_EQ(base->lib_Revision, 0);
    // One open from OpenClassLibrary and one from open().
    EXPECT_EQ(base->lib_OpenCnt, 2);
    EXPECT_STREQ(base->lib_Node.ln_Name, kGood);
    EXPECT_EQ(query(0), ToIPTR(cl));
    // Still one more than before: a second open does not open muimaster again.
    EXPECT_EQ(MuimasterOpenCount(), muimasterBefore + 1);
    close();
    EXPECT_EQ(base->lib_OpenCnt, 1);
    EXPECT_EQ(query(0), ToIPTR(cl)) << "not the last close: the class stays";
    // Drops the reference the RTLD_NOLOAD dlopen took. The library stays open through the class
    // opened at the start.
    dlclose(handle);

    // The last close: after it the library is no longer loaded and muimaster's count is back where
    // it started.
    CloseClassLibrary(cl);
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
    EXPECT_EQ(MuimasterOpenCount(), muimasterBefore) << "the last close closes muimaster";
}

// A first open that fails leaves the library unloaded and muimaster closed again.
void ExpectOpenFails(const char* name, UWORD muimasterBefore)
{
    EXPECT_EQ(OpenClassLibrary(kGood), nullptr) << name;
    EXPECT_FALSE(ClassLibraryLoaded(kGood)) << name;
    EXPECT_FALSE(MappedInProcess(kGood)) << name;
    // Reset before counting. With muimaster set missing, MuimasterOpenCount cannot open it and
    // would answer 0 whatever the real count.
    ExecResetLibraries();
    EXPECT_EQ(MuimasterOpenCount(), muimasterBefore) << name << ": muimaster left open";
}

TEST_F(ClassLibraryPackaging, FirstOpenFailsWithoutMuimaster21)
{
    struct Case {
        const char* name;
        LONG muimasterVersion;
    };
    for (const Case& c :
         {Case{"muimaster.library missing", -1}, Case{"muimaster.library older than 21", 20}}) {
        // Counted before the version changes, while muimaster can still be opened.
        const UWORD muimasterBefore = MuimasterOpenCount();
        ExecSetLibraryVersion(kMuimaster, c.muimasterVersion);
        ExpectOpenFails(c.name, muimasterBefore);
    }
}

TEST_F(ClassLibraryPackaging, FirstOpenFailsWithoutArea)
{
    // Gives false when Area.mui is not the class EnsureAreaClass made, or when FreeClass refuses;
    // the test then has nothing to remove.
    if (!RemoveAreaStandIn()) {
        GTEST_SKIP() << "Area.mui is the MUI layer's, not the tests' stand-in";
    }
    // The count is taken after the removal, which does not touch muimaster.
    ExpectOpenFails("no Area.mui", MuimasterOpenCount());
}

} // namespace
