// The time from the program's start to its main window shown: the whole start-up
// that a user waits for.
#include "studio_env.h"
#include "studio_objects.h"
#include "studio_run.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <classes/pi/pi.h>
#include <spawn.h>
#include <string>
#include <support/bench_rounds.h>
#include <support/temp_folder.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point g_shown;

IPTR MainWindowShown(Hook*, APTR, APTR)
{
    g_shown = Clock::now();
    return 0;
}

Hook g_shownHook = {{}, MainWindowShown, nullptr, nullptr};

void StartToMainWindow(benchmark::State& state)
{
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        studiotest::RunProgram(
            {}, [](studiotest::Script& script) { script.SendBreak(); },
            [](Object* app) {
                DoMethod(studiotest::FindWindow(app, studiotest::kMainWindowID), MUIM_Notify,
                         MUIA_Window_Open, TRUE, MUIV_Notify_Self, 2, MUIM_CallHook, &g_shownHook);
            });
        state.SetIterationTime(std::chrono::duration<double>(g_shown - start).count());
    }
}

// What the piano's start-up rendering would cost as commands: the same 72 chains, with
// the piano's starting segment and search, as `sox` runs one after the other on the
// default piano sound.
void SoxCommands72(benchmark::State& state)
{
    const std::string in = (studiotest::Drawer() / "Sounds/Default/Fx 03.wav").string();
    const testsupport::TempFolder folder;
    if (folder.Path().empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string out = folder / "out.aiff";
    const std::string segment = std::to_string(PI_DEFAULT_SEGMENT);
    const std::string search = std::to_string(PI_DEFAULT_SEARCH);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int key = 0; key < 72; ++key) {
            const std::string cents = std::to_string((key - 36) * 100);
            const char* argv[] = {"sox",           in.c_str(),     out.c_str(), "vol",
                                  "0dB",           "pitch",        "-q",        cents.c_str(),
                                  segment.c_str(), search.c_str(), "rate",      "-h",
                                  "44100",         "channels",     "2",         nullptr};
            pid_t child = 0;
            if (posix_spawnp(&child, "sox", nullptr, nullptr, const_cast<char* const*>(argv),
                             environ) != 0) {
                state.SkipWithError("sox does not run");
                return;
            }
            int status = 0;
            waitpid(child, &status, 0);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!studiotest::PrepareSurroundings()) {
        return 1;
    }
    // The start and the commands in turn, round after round.
    RegisterRounds({{"StartToMainWindow", StartToMainWindow}, {"SoxCommands72", SoxCommands72}}, 5,
                   [](benchmark::internal::Benchmark* bench) {
                       bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
                   });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    studiotest::CleanUpSurroundings();
    return 0;
}
