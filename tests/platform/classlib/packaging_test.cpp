// The packaging every class library shares: version 1.0, its version string, the
// class made at the first open on top of its superclass ("Area.mui" unless it names
// another) and deleted at the last, and the class query.
#include "test_drawer.h"

#include <dlfcn.h>
#include <fstream>
#include <iterator>
#include <muimaster/classlibrary.h>
#include <muimaster/mui.h>

namespace {

constexpr CONST_STRPTR kGood = "loadertest.mcc";
// The same class, built on the superclass kStandinSuperclass instead of "Area.mui".
constexpr CONST_STRPTR kOnStandin = "onstandin.mcc";
constexpr CONST_STRPTR kStandinSuperclass = "StandinArea.mui";
constexpr CONST_STRPTR kMuimaster = "muimaster.library";

// How often muimaster.library is open now.
UWORD MuimasterOpenCount()
{
    Library* muimaster = OpenLibrary(kMuimaster, 0);
    if (muimaster == nullptr) {
        return 0;
    }
    const UWORD count = muimaster->lib_OpenCnt - 1;
    CloseLibrary(muimaster);
    return count;
}

class ClassLibraryPackaging : public DrawerTest {
protected:
    void TearDown() override
    {
        ExecResetLibraries();
        DrawerTest::TearDown();
    }
};

IPTR PassOn(Class* cl, Object* obj, Msg msg)
{
    return DoSuperMethodA(cl, obj, msg);
}

// A public class of the test's own on top of "Area.mui", for as long as it lives.
class StandinSuperclass {
public:
    StandinSuperclass() : m_class(MakeClass(kStandinSuperclass, MUIC_Area, nullptr, 0, 0))
    {
        if (m_class != nullptr) {
            m_class->cl_Dispatcher = PassOn;
            AddClass(m_class);
        }
    }
    ~StandinSuperclass() { FreeClass(m_class); }
    StandinSuperclass(const StandinSuperclass&) = delete;
    StandinSuperclass& operator=(const StandinSuperclass&) = delete;

    Class* get() const { return m_class; }

private:
    Class* m_class;
};

TEST_F(ClassLibraryPackaging, VersionStringIsInTheBinary)
{
    std::ifstream file(MuiPath(kGood), std::ios::binary);
    ASSERT_TRUE(file.is_open());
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

    void* handle = dlopen(MuiPath(kGood).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    auto open = reinterpret_cast<ClassLibOpenFunc>(dlsym(handle, kClassLibOpenEntry));
    auto close = reinterpret_cast<ClassLibCloseFunc>(dlsym(handle, kClassLibCloseEntry));
    auto query = reinterpret_cast<MCCQueryFunc>(dlsym(handle, kMCCQueryEntry));
    ASSERT_NE(open, nullptr);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(dlsym(handle, "kClassLibraryInfo"), nullptr) << "only the entries are exported";

    struct QueryCase {
        LONG which;
        IPTR answer;
    };
    for (const QueryCase& c :
         {QueryCase{0, ToIPTR(cl)}, QueryCase{1, 0}, QueryCase{-1, 0}, QueryCase{2, 0}}) {
        EXPECT_EQ(query(c.which), c.answer) << "MCC_Query(" << c.which << ")";
    }

    // A second open only counts; the class stays the one made at the first.
    Library* base = open();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(base->lib_Version, 1);
    EXPECT_EQ(base->lib_Revision, 0);
    EXPECT_EQ(base->lib_OpenCnt, 2);
    EXPECT_STREQ(base->lib_Node.ln_Name, kGood);
    EXPECT_EQ(query(0), ToIPTR(cl));
    EXPECT_EQ(MuimasterOpenCount(), muimasterBefore + 1);
    close();
    EXPECT_EQ(base->lib_OpenCnt, 1);
    EXPECT_EQ(query(0), ToIPTR(cl)) << "not the last close: the class stays";
    dlclose(handle);

    CloseClassLibrary(cl);
    EXPECT_FALSE(ClassLibraryLoaded(kGood));
    EXPECT_EQ(MuimasterOpenCount(), muimasterBefore) << "the last close closes muimaster";
}

// An open that fails leaves muimaster closed again, and the library unloaded when it
// has never opened in this process.
void ExpectOpenFails(const char* name, UWORD muimasterBefore, CONST_STRPTR library = kGood)
{
    const bool mappedBefore = MappedInProcess(library);
    EXPECT_EQ(OpenClassLibrary(library), nullptr) << name;
    EXPECT_FALSE(ClassLibraryLoaded(library)) << name;
    EXPECT_EQ(MappedInProcess(library), mappedBefore) << name;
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
        const UWORD muimasterBefore = MuimasterOpenCount();
        ExecSetLibraryVersion(kMuimaster, c.muimasterVersion);
        ExpectOpenFails(c.name, muimasterBefore);
    }
}

// The superclass is looked up at the first open, after muimaster was opened: when it
// is missing, the open fails and muimaster is closed again. With the superclass there,
// the same library opens on it.
TEST_F(ClassLibraryPackaging, FirstOpenFailsWithoutItsSuperclass)
{
    {
        const StandinSuperclass superclass;
        ASSERT_NE(superclass.get(), nullptr);
        const UWORD muimasterBefore = MuimasterOpenCount();
        Class* cl = OpenClassLibrary(kOnStandin);
        ASSERT_NE(cl, nullptr);
        EXPECT_EQ(cl->cl_Super, superclass.get());
        EXPECT_EQ(MuimasterOpenCount(), muimasterBefore + 1);
        CloseClassLibrary(cl);
        EXPECT_FALSE(ClassLibraryLoaded(kOnStandin));
    }
    ASSERT_EQ(FindClass(kStandinSuperclass), nullptr);
    ExpectOpenFails("no superclass", MuimasterOpenCount(), kOnStandin);
}

} // namespace
