/*
 * Checks where debug output from KPrintF goes and how it is written. Output goes to the file named
 * by HARMOREL_DEBUG, otherwise to harmorel/debug.log under XDG_STATE_HOME or under HOME's
 * .local/state, with mode 0600. A planted symbolic link is not followed, an in-memory capture is
 * available, and lines stay whole when several tasks print. The fixture saves the three variables
 * in SetUp. In TearDown it stops any capture, restores the variables and calls DebugOutputReopen,
 * so later tests print to the restored place. Each test changes the environment and then calls
 * DebugOutputReopen before printing.
 */
#include "partner_task.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <support/temp_folder.h>
#include <sys/stat.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Puts the debug output's environment in a private folder and back afterwards.
class DebugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : kVariables) {
            // An unset variable is kept as nullopt, so it is unset again in TearDown rather than
            // set empty.
            const char* value = std::getenv(name);
            saved.emplace_back(name,
                               value != nullptr ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    void TearDown() override
    {
        // Stops any capture a test left running before the output place is restored.
        DebugCaptureStop();
        for (const auto& [name, value] : saved) {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
        // Reopens only after the variables are back, so the output returns to the place they name.
        DebugOutputReopen();
    }
    void PrintTo(const fs::path& where)
    {
        // The new place takes effect only through the reopen that follows.
        setenv("HARMOREL_DEBUG", where.c_str(), 1);
        DebugOutputReopen();
    }
    static std::string Contents(const fs::path& file)
    {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static unsigned Mode(const fs::path& file)
    {
        struct stat info = {};
        // Keeps only the permission bits. A missing file gives 0, which fails any comparison with
        // 0600.
        return stat(file.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
    }

    static constexpr const char* kVariables[] = {"HARMOREL_DEBUG", "XDG_STATE_HOME", "HOME"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    testsupport::TempFolder folder;
};

TEST_F(DebugTest, PrintsToTheNamedFileWithModeSixHundred)
{
    fs::path log = folder / "out.log";
    PrintTo(log);
    // "%s", "%d" and "%ld" must all be expanded in the file's text.
    KPrintF("Stream - Fehler: %s\n", "kaputt");
    KPrintF("%d|%ld\n", -5, 70000L);
    EXPECT_EQ(Contents(log), "Stream - Fehler: kaputt\n-5|70000\n");
    EXPECT_EQ(Mode(log), 0600U);
}

struct PlaceCase {
    const char* name;
    const char* stateHome; // relative to the test's folder; NULL: unset
    const char* expected;  // relative to the test's folder
};

TEST_F(DebugTest, DefaultPlaceIsTheUsersStateFolder)
{
    const PlaceCase cases[] = {
        {"StateHome", "state", "state/harmorel/debug.log"},
        {"NoStateHome", nullptr, "home/.local/state/harmorel/debug.log"},
        {"RelativeStateHomeIgnored", "", "home/.local/state/harmorel/debug.log"},
    };
    // With HARMOREL_DEBUG unset the default place is used, and HOME inside the test's folder keeps
    // the fallback there.
    unsetenv("HARMOREL_DEBUG");
    setenv("HOME", (folder / "home").c_str(), 1);
    for (const PlaceCase& c : cases) {
        if (c.stateHome == nullptr) {
            unsetenv("XDG_STATE_HOME");
        } else if (c.stateHome[0] == '\0') {
            // The empty entry stands for a relative XDG_STATE_HOME, which must be ignored in
            // favour of HOME.
            setenv("XDG_STATE_HOME", "relative/state", 1);
        } else {
            setenv("XDG_STATE_HOME", (folder / c.stateHome).c_str(), 1);
        }
        DebugOutputReopen();
        KPrintF("first %s\n", c.name);
        // Reopening before the second print shows the file is appended to, not truncated.
        DebugOutputReopen();
        KPrintF("second\n");
        fs::path log = folder / c.expected;
        EXPECT_EQ(Contents(log), std::string("first ") + c.name + "\nsecond\n") << c.name;
        EXPECT_EQ(Mode(log), 0600U) << c.name;
        // The last two cases share one path, so the file is removed before the next case writes
        // it.
        fs::remove(log);
    }
}

TEST_F(DebugTest, PlantedLinkIsNotFollowed)
{
    unsetenv("HARMOREL_DEBUG");
    setenv("XDG_STATE_HOME", folder.Path().c_str(), 1);
    fs::create_directories(folder / "harmorel");
    fs::path victim = folder / "victim";
    std::ofstream(victim) << "untouched";
    // The default log path is a link to another file, whose text must stay as it was.
    fs::create_symlink(victim, folder / "harmorel" / "debug.log");
    DebugOutputReopen();
    ::testing::internal::CaptureStderr();
    KPrintF("secret\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "secret\n")
        << "the print goes to stderr in place of the link";
    EXPECT_EQ(Contents(victim), "untouched");
}

TEST_F(DebugTest, CaptureCollectsFromItsStartAndStillWritesOut)
{
    fs::path log = folder / "out.log";
    PrintTo(log);
    KPrintF("before\n");
    DebugCaptureStart();
    KPrintF("one %d\n", 1);
    // Each take returns everything since DebugCaptureStart, not only what came after the previous
    // take.
    EXPECT_EQ(DebugCaptureTake(), "one 1\n");
    KPrintF("two\n");
    EXPECT_EQ(DebugCaptureTake(), "one 1\ntwo\n");
    DebugCaptureStop();
    KPrintF("after\n");
    // A new start begins empty, and while capturing, every line still reaches the file.
    DebugCaptureStart();
    EXPECT_EQ(DebugCaptureTake(), "");
    EXPECT_EQ(Contents(log), "before\none 1\ntwo\nafter\n");
}

TEST_F(DebugTest, PrintsOfSeveralTasksStayWhole)
{
    fs::path log = folder / "out.log";
    PrintTo(log);
    const std::string filler(300, 'x');
    auto print = [&](int task) {
        for (int line = 0; line < 200; ++line) {
            KPrintF("task %d line %d %s end\n", task, line, filler.c_str());
        }
    };
    {
        // The block ends both partners' lifetimes before the log is read.
        PartnerTask a([&] { print(1); });
        PartnerTask b([&] { print(2); });
        print(3);
    }
    std::istringstream lines(Contents(log));
    // Lines from different tasks mixed together would break this pattern or change the line count.
    const std::regex whole("task [123] line [0-9]+ x{300} end");
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        ASSERT_TRUE(std::regex_match(line, whole)) << "line " << count << ": " << line;
    }
    // Three tasks print 200 lines each.
    EXPECT_EQ(count, 600);
}

} // namespace
