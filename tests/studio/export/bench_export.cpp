// The export of 20 tracks of 3 minutes (44.1 kHz stereo, eight clips each, all on),
// each beside the command-line encoder with the same settings on the premixed WAV of
// the same tracks, and the mix-down alone. The command lines run as whole processes.
// Every figure is the processor time the work took (the export's thread's,
// the child's for a command): on a machine that other work shares, wall time says
// more about the others than about the encoders.
#include "fxforge_rig.h"
#include "rig_benchmarks.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <muimaster/muitest.h>
#include <string>
#include <studio/export/exportprocess_private.h>
#include <support/bench_rounds.h>
#include <sys/resource.h>

namespace {

constexpr ULONG kRate = 44100;
constexpr ULONG kSeconds = 180;
constexpr ULONG kClips = 8;
constexpr ULONG kClipFrames = kRate * kSeconds / kClips;

struct ExportRig {
    fxtest::MixerRig mixer;
    fxtest::Folder folder;
    MUI_CustomClass* exportClass = nullptr;
    Object* exporter = nullptr;
    std::string premixed;
};

std::unique_ptr<ExportRig> rig;

// A different tone on every track at a volume that keeps the sum within range.
ExportRig& Rig()
{
    if (!rig) {
        rig = std::make_unique<ExportRig>();
        fxtest::MixerRig& m = rig->mixer;
        for (ULONG track = 0; track < FXFORGE_TRACKS; ++track) {
            std::vector<UBYTE> pcm(std::size_t{kClipFrames} * 4);
            for (ULONG i = 0; i < kClipFrames; ++i) {
                const auto s = static_cast<WORD>(
                    20000.0 * std::sin(2.0 * M_PI * (200.0 + 97.0 * track) * i / kRate));
                for (int c = 0; c < 2; ++c) {
                    pcm[4 * i + 2 * c] = static_cast<UBYTE>(static_cast<UWORD>(s) >> 8);
                    pcm[4 * i + 2 * c + 1] = static_cast<UBYTE>(s & 0xFF);
                }
            }
            for (ULONG clip = 0; clip < kClips; ++clip) {
                fxtest::AddClip(m.lanes[track],
                                fxtest::NewClip(m.mixer, m.lanes[track], pcm, kRate, 2));
            }
            m.TrackOn(track);
            SetAttrs(m.mixer, MUIA_Fxforge_TrackVolume0 + track, 5, TAG_DONE);
        }
        rig->exportClass = CreateExportprocessClass();
        rig->exporter =
            NewObject(rig->exportClass->mcc_Class, nullptr, MUIA_ShowMe, FALSE, TAG_DONE);
        Object* root = reinterpret_cast<Object*>(fxtest::Attr(m.window, MUIA_Window_RootObject));
        DoMethod(root, MUIM_Group_InitChange);
        DoMethod(root, OM_ADDMEMBER, rig->exporter);
        DoMethod(root, MUIM_Group_ExitChange);
        SetAttrs(rig->exporter, MUIA_Exportprocess_Mixer, m.mixer, MUIA_Exportprocess_Gauge,
                 m.gauge, TAG_DONE);
        rig->premixed = (rig->folder / "premixed.wav").string();
        DoMethod(rig->exporter, MUIM_Exportprocess_SaveMix, rig->premixed.c_str());
    }
    return *rig;
}

double Seconds(const timeval& t)
{
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
}

// User and system time of the calling thread (where the export runs) or of the ended
// children.
double ProcessorSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
}

template <typename Work> void Timed(benchmark::State& state, int who, Work work)
{
    for (auto _ : state) {
        const double before = ProcessorSeconds(who);
        if (!work()) {
            state.SkipWithError("the work failed");
            break;
        }
        state.SetIterationTime(ProcessorSeconds(who) - before);
    }
}

void Export(benchmark::State& state, LONG format, const char* name)
{
    ExportRig& rig = Rig();
    SetAttrs(rig.exporter, MUIA_Exportprocess_Format, format, MUIA_Exportprocess_BitrateMode, 0,
             MUIA_Exportprocess_Bitrate, 0, MUIA_Exportprocess_Quality, 0, TAG_DONE);
    const std::string path = (rig.folder / name).string();
    Timed(state, RUSAGE_THREAD, [&] {
        // Each round writes a new file: over the last round's, the export would ask first.
        std::filesystem::remove(path);
        MuiTestQueueAnswer("file", 1, path.c_str());
        DoMethod(rig.exporter, MUIM_Exportprocess_Export);
        return true;
    });
    if (!std::filesystem::exists(path)) {
        state.SkipWithError("nothing was exported");
    }
}

void Command(benchmark::State& state, const std::string& command)
{
    const std::string line = command + " >/dev/null 2>&1";
    Timed(state, RUSAGE_CHILDREN, [&] { return std::system(line.c_str()) == 0; });
}

// MP3 at 128 kbit/s constant, quality "high" (LAME's 2), stereo as the export sets it.
void ExportMp3(benchmark::State& state)
{
    Export(state, 0, "export.mp3");
}

void LameCommand(benchmark::State& state)
{
    const std::string wav = Rig().premixed;
    Command(state, "lame --quiet -b 128 -q 2 -m s " + wav + " " + wav + ".mp3");
}

// Ogg Vorbis at 128 kbit/s ("cbr": minimum, nominal and maximum 128 kbit/s).
void ExportOgg(benchmark::State& state)
{
    Export(state, 1, "export.ogg");
}

void OggencCommand(benchmark::State& state)
{
    const std::string wav = Rig().premixed;
    Command(state, "oggenc -Q -b 128 -m 128 -M 128 -o " + wav + ".ogg " + wav);
}

void OggencAverage(benchmark::State& state)
{
    const std::string wav = Rig().premixed;
    Command(state, "oggenc -Q -b 128 -o " + wav + ".avg.ogg " + wav);
}

// The mix of the 20 tracks alone, as an export makes it before it encodes.
void MixDown(benchmark::State& state)
{
    ExportRig& rig = Rig();
    auto* data = InstData<ExportprocessData>(rig.exportClass->mcc_Class, rig.exporter);
    Timed(state, RUSAGE_THREAD, [&] {
        Object* formatGui = nullptr;
        const bool mixed = ExportMixDown(data, EXPORTMODE_ENCODER, &formatGui) == EXPORT_WRITTEN;
        ExportGiveBack(data);
        return mixed;
    });
}

// Each export and the command it is weighed against run in turn, round after round.
constexpr int kRounds = 5;

void RegisterBenchmarks()
{
    RegisterRounds({{"ExportMp3", ExportMp3},
                    {"LameCommand", LameCommand},
                    {"ExportOgg", ExportOgg},
                    {"OggencCommand", OggencCommand},
                    {"OggencAverage", OggencAverage},
                    {"MixDown", MixDown}},
                   kRounds, [](benchmark::internal::Benchmark* bench) {
                       bench->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();
                   });
}

} // namespace

int main(int argc, char** argv)
{
    RegisterBenchmarks();
    return RunRigBenchmarks(argc, argv, [] {
        if (rig) {
            MUI_CustomClass* exportClass = rig->exportClass;
            rig.reset();
            MUI_DeleteCustomClass(exportClass);
        }
    });
}
