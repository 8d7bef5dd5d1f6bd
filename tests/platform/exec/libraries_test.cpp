/*
 * Tests OpenLibrary and CloseLibrary: which names open at which minimum versions, that repeated
 * opens share one counted record, and how tests override versions. ExecSetLibraryVersion lowers a
 * version, hides a library with -1, or adds an unknown name. ExecResetLibraries, run after each
 * test, restores the defaults. Names are matched without regard to case, but only as whole names.
 */
#include <exec/exec.h>
#include <gtest/gtest.h>

namespace {

class LibrariesTest : public ::testing::Test {
protected:
    // Undoes every test's overrides so a hidden or added library does not reach the next test.
    void TearDown() override { ExecResetLibraries(); }
};

struct OpenCase {
    const char* name;
    CONST_STRPTR library;
    ULONG version;
    bool opens;
};

// The versions the system's code asks for, and what lies just beyond them.
TEST_F(LibrariesTest, OpensWhatTheLayerProvidesAtItsVersion)
{
    // Each case opens a name at a minimum version, and opens says whether a library must come
    // back. Muimaster opening at 21 but not at 22 pins its version at 21, and cairo lies somewhere
    // from 7 to 17.
    const OpenCase cases[] = {
        {"IntuitionForMain", "intuition.library", 39, true},
        {"MuimasterForMain", "muimaster.library", 19, true},
        {"MuimasterForClasses", "muimaster.library", 21, true},
        {"MuimasterTooNew", "muimaster.library", 22, false},
        {"UtilityAny", "utility.library", 0, true},
        {"Cairo", "cairo.library", 7, true},
        {"CairoTooNew", "cairo.library", 18, false},
        {"MediaFramework", "multimedia/multimedia.class", 52, true},
        {"RawAudio", "multimedia/rawaudio.filter", 51, true},
        {"AudioOutput", "multimedia/audio.output", 51, true},
        {"PcmEncoder", "multimedia/audiopcm.encoder", 51, true},
        {"FileOutput", "multimedia/file.output", 52, true},
        {"Charsets", "charsets.library", 53, true},
        {"Camd", "camd.library", 50, true},
        {"Poseidon", "poseidon.library", 1, true},
        {"Vorbisfile", "vorbisfile.library", 0, true},
        {"OtherCase", "MUIMaster.Library", 21, true},
        {"DeviceIsNoLibrary", "timer.device", 0, false},
        {"Unknown", "nowhere.library", 0, false},
        {"NoName", nullptr, 0, false},
        {"Prefix", "muimaster", 0, false},
    };
    for (const OpenCase& c : cases) {
        Library* library = OpenLibrary(c.library, c.version);
        EXPECT_EQ(library != nullptr, c.opens) << c.name;
        if (library != nullptr) {
            // A library that is handed back never has a lower version than the one asked for.
            EXPECT_GE(library->lib_Version, c.version) << c.name;
            CloseLibrary(library);
        }
    }
}

TEST_F(LibrariesTest, EveryOpenCountsOnOneRecord)
{
    Library* first = OpenLibrary("camd.library", 50);
    ASSERT_NE(first, nullptr);
    UWORD count = first->lib_OpenCnt;
    // A different spelling of the case and version 0 return the same record, counted once more.
    Library* second = OpenLibrary("CAMD.library", 0);
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->lib_OpenCnt, count + 1);
    CloseLibrary(second);
    CloseLibrary(first);
    // The count was read after the first open, so after two closes it sits one below that, back to
    // its value before the test.
    EXPECT_EQ(first->lib_OpenCnt, count - 1);
    // Closing null must be harmless.
    CloseLibrary(nullptr);
}

TEST_F(LibrariesTest, TestsCanMakeALibraryOlderOrMissing)
{
    // Lowered to 38, the library refuses a request for 39 but still opens for 38.
    ExecSetLibraryVersion("intuition.library", 38);
    EXPECT_EQ(OpenLibrary("intuition.library", 39), nullptr);
    Library* older = OpenLibrary("intuition.library", 38);
    ASSERT_NE(older, nullptr);
    EXPECT_EQ(older->lib_Version, 38);
    CloseLibrary(older);

    // Version -1 hides the library, and the override name matches regardless of case.
    ExecSetLibraryVersion("Intuition.library", -1);
    EXPECT_EQ(OpenLibrary("intuition.library", 0), nullptr);

    ExecResetLibraries();
    // After the reset, intuition opens at its default version of 50 again.
    Library* restored = OpenLibrary("intuition.library", 50);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->lib_Version, 50);
    CloseLibrary(restored);
}

TEST_F(LibrariesTest, TestsCanAddALibraryUntilTheReset)
{
    // Setting a version for an unknown name adds that library until the next reset.
    ExecSetLibraryVersion("extra.library", 3);
    Library* extra = OpenLibrary("extra.library", 3);
    ASSERT_NE(extra, nullptr);
    CloseLibrary(extra);
    ExecResetLibraries();
    EXPECT_EQ(OpenLibrary("extra.library", 0), nullptr);
}

} // namespace
