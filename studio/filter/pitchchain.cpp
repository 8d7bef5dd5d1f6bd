// The pitch filter's SoX chain over libsox, in process.
#include "pitchchain.h"

#include <cstdlib>
#include <cstring>
#include <dos/dos.h>
#include <exec/exec.h>
#include <sox.h>
#include <studio/export/mediapcm.h>

namespace {

// Runs one libsox effects chain from the input AIFF to the output AIFF, both opened as 44100 Hz
// stereo signed 16-bit. PitchChain opens the two files and builds the chain stage by stage through
// AddStage, which keeps track of the signal the next stage starts from. It then flows the chain to
// its end. ChainRun owns everything the run opens and releases it on whichever path PitchChain
// returns.
constexpr double kChainRate = 44100.0;
constexpr unsigned kChainChannels = 2;
constexpr unsigned kChainBits = 16;
// Five slots: the input and output stages each use slot 0 for their format pointer, and the
// caller's effect uses up to four option strings.
constexpr int kArgumentSlots = 5;
constexpr ULONG kHostPathSize = 1024;
constexpr int kMaxOptions = 4;

struct Stage {
    const char* name;
    const char* const* options;
    int count;
    bool toOutput; // the output file's signal, else the input's
    const char* debugText;
};

// Frees what a run made, in the reverse order of its making.
struct ChainRun {
    sox_format_t* in = nullptr;
    sox_format_t* out = nullptr;
    sox_effects_chain_t* chain = nullptr;
    char** arguments = nullptr;

    // Runs on every return from PitchChain, including one after sox_init failed; sox_quit is
    // called each time.
    ~ChainRun()
    {
        if (chain != nullptr) {
            sox_delete_effects_chain(chain);
        }
        if (out != nullptr) {
            sox_close(out);
        }
        if (in != nullptr) {
            sox_close(in);
        }
        sox_quit();
        std::free(arguments);
    }
};

void AddStage(ChainRun& run, sox_signalinfo_t* running, const char* name, int count,
              char* const* options, const sox_signalinfo_t* outSignal)
{
    const sox_effect_handler_t* handler = sox_find_effect(name);
    if (handler == nullptr) {
        return;
    }
    sox_effect_t* effect = sox_create_effect(handler);
    if (effect == nullptr) {
        return;
    }
    // A stage that cannot be added is left out; the running signal stays as it was.
    sox_signalinfo_t tried = *running;
    // A stage is dropped without notice when its handler is missing, the effect cannot be created,
    // its options are refused or the chain will not add it.
    if (sox_effect_options(effect, count, options) != SOX_SUCCESS) {
        // The chain never saw it: its private record is ours to free.
        std::free(effect->priv);
    } else if (sox_add_effect(run.chain, effect, &tried, outSignal) == SOX_SUCCESS) {
        *running = tried;
    }
    // The chain keeps its own copy of an added effect.
    std::free(effect);
}

bool HostPath(CONST_STRPTR name, char* host)
{
    return ResolvePath(name, host, kHostPathSize) != FALSE;
}

} // namespace

LONG PitchChain(CONST_STRPTR effectName, CONST_STRPTR option1, CONST_STRPTR option2,
                CONST_STRPTR option3, CONST_STRPTR option4, LONG optionCount)
{
    // Verbosity 0 keeps libsox from printing its messages during the run.
    sox_get_globals()->verbosity = 0;
    ChainRun run;
    run.arguments = static_cast<char**>(std::calloc(kArgumentSlots, sizeof(char*)));
    if (sox_init() != SOX_SUCCESS || run.arguments == nullptr) {
        return 0;
    }
    KPrintF("Init...\n");
    sox_signalinfo_t signal{};
    signal.rate = kChainRate;
    signal.channels = kChainChannels;
    sox_encodinginfo_t encoding{};
    encoding.encoding = SOX_ENCODING_SIGN2;
    encoding.bits_per_sample = kChainBits;
    encoding.reverse_bytes = sox_option_default;
    encoding.reverse_nibbles = sox_option_default;
    encoding.reverse_bits = sox_option_default;
    encoding.opposite_endian = sox_false;

    char inPath[kHostPathSize];
    char outPath[kHostPathSize];
    // Both temporary names are resolved by ResolvePath into paths libsox can open, each within
    // kHostPathSize bytes.
    if (!HostPath(kTempAiffIn, inPath) || !HostPath(kTempAiffOut, outPath)) {
        return 0;
    }
    run.in = sox_open_read(inPath, &signal, &encoding, nullptr);
    if (run.in == nullptr) {
        return 0;
    }
    KPrintF("Input...\n");
    run.out = sox_open_write(outPath, &signal, &encoding, nullptr, nullptr, nullptr);
    if (run.out == nullptr) {
        return 0;
    }
    KPrintF("Output...\n");
    run.chain = sox_create_effects_chain(&run.in->encoding, &run.out->encoding);
    if (run.chain == nullptr) {
        return 0;
    }
    KPrintF("Create éffectg chain...\n");

    sox_signalinfo_t running = run.in->signal;
    // The input stage takes the opened input format itself as its one argument, passed through the
    // argument array.
    run.arguments[0] = reinterpret_cast<char*>(run.in);
    AddStage(run, &running, "input", 1, run.arguments, &run.in->signal);
    KPrintF("Add in to chain...\n");

    // A 0 dB volume stage leaves the level unchanged.
    char vol[] = "0dB";
    char* volOptions[] = {vol};
    AddStage(run, &running, "vol", 1, volOptions, &run.out->signal);
    KPrintF("Add vol to chain...\n");

    CONST_STRPTR given[kMaxOptions] = {option1, option2, option3, option4};
    // The caller's count is clamped to 0..4, so 7 gives 4 and -1 gives 0. A NULL option becomes an
    // empty string.
    const int count = optionCount < 0 ? 0 : (optionCount > kMaxOptions ? kMaxOptions : optionCount);
    for (int i = 0; i < count; ++i) {
        run.arguments[i] = const_cast<char*>(given[i] != nullptr ? given[i] : "");
    }
    // The caller's effect, with up to four options, sits between the volume stage and the rate
    // stage.
    AddStage(run, &running, effectName, count, run.arguments, &run.out->signal);
    KPrintF("pitch effect...%s %s %s %s\n", option1, option2, option3, option4);

    char high[] = "-h";
    char rate[] = "44100";
    char* rateOptions[] = {high, rate};
    // -h selects high-quality resampling to 44100 Hz; the channels stage that follows brings the
    // signal to stereo for the output.
    AddStage(run, &running, "rate", 2, rateOptions, &run.out->signal);
    KPrintF("rate effect...\n");

    char two[] = "2";
    char* channelOptions[] = {two};
    AddStage(run, &running, "channels", 1, channelOptions, &run.out->signal);
    KPrintF("channel effect...\n");

    // Slot 0 now carries the output format for the final stage.
    run.arguments[0] = reinterpret_cast<char*>(run.out);
    AddStage(run, &running, "output", 1, run.arguments, &run.out->signal);
    KPrintF("Add out to chain...\n");

    // With no callback, the flow runs until the input ends or a stage fails. Only a complete flow
    // returns 1.
    if (sox_flow_effects(run.chain, nullptr, nullptr) != SOX_SUCCESS) {
        return 0;
    }
    KPrintF("Flow Effects ...\n");
    return 1;
}
