// The program's hidden players: twenty track players and ninety drum voices, the
// first members of the main window's root group, in that order, none of them shown.
#include "studio_objects.h"
#include "studio_run.h"

#include <classes/player/player.h>
#include <gtest/gtest.h>
#include <muimaster/classlibrary.h>
#include <muimaster/muitest.h>

namespace studiotest {
namespace {

constexpr IPTR kQuitItem = static_cast<IPTR>(-1);
constexpr std::size_t kTrackPlayers = 20;
constexpr std::size_t kDrumVoices = 90;
constexpr std::size_t kOtherEngineObjects = 8;

struct Member {
    bool player = false;
    IPTR shown = TRUE;
};

TEST(HiddenPlayers, LeadTheMainWindowsRootGroupInTheirOrder)
{
    std::vector<Member> members;
    bool playerClassFound = false;
    const RunResult run = RunProgram({}, [&](Script& script) {
        script.InMain([&](Object* app) {
            Object* root = reinterpret_cast<Object*>(
                Attr(FindWindow(app, kMainWindowID), MUIA_Window_RootObject));
            Class* playerClass = OpenClassLibrary(MUIC_Player);
            playerClassFound = playerClass != nullptr;
            for (Object* member : Members(root)) {
                members.push_back({OCLASS(member) == playerClass, Attr(member, MUIA_ShowMe)});
            }
            CloseClassLibrary(playerClass);
        });
        script.InMain(
            [](Object* app) { MuiTestChooseMenu(FindWindow(app, kMainWindowID), kQuitItem); });
    });
    ASSERT_TRUE(run.appMade);
    ASSERT_TRUE(playerClassFound);
    // Counts the players from `at` on, each hidden, and answers where they end.
    auto hiddenPlayers = [&](std::size_t at, std::size_t count, const char* kind) {
        for (std::size_t i = 0; i < count; ++i, ++at) {
            EXPECT_TRUE(at < members.size() && members[at].player) << kind << " " << i;
            EXPECT_TRUE(at < members.size() && members[at].shown == FALSE) << kind << " " << i;
        }
        return at;
    };
    std::size_t at = hiddenPlayers(0, kTrackPlayers, "track player");
    // The MIDI inputs, the track mixer, the filter and the exporter come between the
    // two kinds of players, hidden as well.
    for (std::size_t others = 0;
         others < kOtherEngineObjects && at < members.size() && !members[at].player; ++others) {
        EXPECT_EQ(members[at++].shown, IPTR{FALSE}) << "engine object " << others;
    }
    at = hiddenPlayers(at, kDrumVoices, "drum voice");
    ASSERT_LT(at, members.size());
    EXPECT_FALSE(members[at].player) << "the visible contents follow the drum voices";
}

} // namespace
} // namespace studiotest
