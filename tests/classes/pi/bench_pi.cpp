// The piano's rendering of the 72 keys of the default sound, beside a bare loop over
// the same 72 libsox chains with the same segment and search in one process (the input
// written once, nothing loaded back); and a key pressed to the first frame of it that leaves the
// device's mixer.
#include <audio/audio.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <classes/fxforge/fxforge.h>
#include <classes/pi/pi.h>
#include <common/soundloader.h>
#include <cstdlib>
#include <fstream>
#include <muimaster/muitest.h>
#include <string>
#include <studio/export/mediapcm.h>
#include <studio/filter/filterprocess.h>
#include <studio/filter/pitchchain.h>
#include <support/bench_rounds.h>
#include <support/capture_growth.h>
#include <support/temp_folder.h>
#include <thread>
#include <utility>

namespace {

using testsupport::TempFolder;

std::string DefaultSound()
{
    const char* drawer = std::getenv("HARMOREL_DRAWER");
    return std::string(drawer != nullptr ? drawer : ".") + "/Sounds/Default/Fx 03.wav";
}

struct Rig {
    MUI_CustomClass* filterClass = nullptr;
    Object* filter = nullptr;
    Object* pi = nullptr;
    Object* app = nullptr;

    Rig()
    {
        filterClass = CreateFilterprocessClass();
        filter = NewObject(filterClass->mcc_Class, nullptr, MUIA_ShowMe, FALSE, TAG_DONE);
        pi = MUI_NewObject(MUIC_Pi, MUIA_ShowMe, FALSE, TAG_DONE);
        Object* group = MUI_NewObject(MUIC_Group, Child, pi, TAG_DONE);
        Object* root = MUI_NewObject(MUIC_Group, Child, filter, Child, group, TAG_DONE);
        Object* window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Pibench", WindowContents,
                                       root, TAG_DONE);
        app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Pibench", SubWindow, window,
                            TAG_DONE);
        SetAttrs(pi, MUIA_Pi_Filter, filter, TAG_DONE);
        DoMethod(pi, MUIM_Pi_CreateVoices);
    }
};

Rig& TheRig()
{
    static Rig rig;
    return rig;
}

// The rendering and its anchor run in rounds (main), each after one untimed run of its
// own that warms the process up (the first libsox run, the first files in T:), so that
// neither pays for that.
bool FirstRun(bool& done)
{
    return !std::exchange(done, true);
}

// A rendering, as every load after the start-up's makes one.
void BM_RenderKeysOfTheDefaultSound(benchmark::State& state)
{
    Rig& rig = TheRig();
    const std::string path = DefaultSound();
    static bool warm = false;
    if (FirstRun(warm)) {
        DoMethod(rig.pi, MUIM_Pi_Load, path.c_str());
    }
    for (auto _ : state) {
        DoMethod(rig.pi, MUIM_Pi_Load, path.c_str());
    }
}

void BM_BareSoxChains(benchmark::State& state)
{
    LoadedSound sound{};
    if (LoadSoundFile(DefaultSound().c_str(), SOUNDLOAD_PIANO, nullptr, &sound) != SOUNDLOAD_OK ||
        !WriteTempAiff(sound.data, sound.length, {sound.rate, sound.channels, sound.bits})) {
        state.SkipWithError("no default sound");
        return;
    }
    const std::string segment = std::to_string(PI_DEFAULT_SEGMENT);
    const std::string search = std::to_string(PI_DEFAULT_SEARCH);
    auto chains = [&] {
        for (LONG key = 0; key < PI_RENDERED_KEYS; ++key) {
            const std::string cents = std::to_string((key - PI_SOURCE_KEY) * 100);
            PitchChain("pitch", "-q", cents.c_str(), segment.c_str(), search.c_str(), 4);
        }
    };
    static bool warm = false;
    if (FirstRun(warm)) {
        chains();
    }
    for (auto _ : state) {
        chains();
    }
    FreeLoadedSound(&sound);
}

// From the key method reaching the piano (in the main task) to its first frame in
// the capture: the device's buffer is part of it.
void BM_KeyToFirstFrame(benchmark::State& state)
{
    Rig& rig = TheRig();
    DoMethod(rig.pi, MUIM_Pi_Load, DefaultSound().c_str());
    TempFolder folder;
    const std::string capture = folder / "capture.wav";
    for (auto _ : state) {
        const std::size_t before = StartCaptureDevice(capture);
        const auto start = std::chrono::steady_clock::now();
        DoMethod(rig.pi, MUIM_Pi_Key, 72, 1);
        while (!CaptureSoundedAfter(capture, before)) {
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        // The key's sample (1.4 s) ends before the next round.
        for (int i = 0; i < 80; ++i) {
            MuiTestProcess(rig.app);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    AudioDeviceShutdown();
    setenv("HARMOREL_AUDIO", "null", 1);
}
BENCHMARK(BM_KeyToFirstFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    RegisterRounds({{"BM_RenderKeysOfTheDefaultSound", BM_RenderKeysOfTheDefaultSound},
                    {"BM_BareSoxChains", BM_BareSoxChains}},
                   7, [](benchmark::internal::Benchmark* bench) {
                       bench->Unit(benchmark::kMillisecond)->Iterations(1);
                   });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
