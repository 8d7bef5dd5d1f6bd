#include "drum_rig.h"

#include <classes/fxforge/fxforge.h>
#include <classes/player/player.h>
#include <muimaster/muitest.h>
#include <random>
#include <sndfile.h>
#include <unistd.h>
#include <utility/utility.h>

namespace drumtest {

namespace {

struct StandInData {
    std::vector<Sent>* sent;
};

// The argument words of the methods a pad sends to its voices and its recorder.
std::size_t ArgumentWords(IPTR method)
{
    switch (method) {
    case MUIM_Player_Load:
        // The message's size in words, minus the MethodID word: a message of three words carries
        // two arguments.
        return sizeof(PlayerLoadMsg) / sizeof(IPTR) - 1;
    case MUIM_Fxforge_RecordFeed:
        return sizeof(FxforgeRecordFeedMsg) / sizeof(IPTR) - 1;
    default:
        return 0;
    }
}

IPTR StandInDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        if (made != nullptr) {
            // The record vector exists only once the superclass has made the object, and
            // OM_DISPOSE frees it.
            InstData<StandInData>(cl, made)->sent = new std::vector<Sent>;
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_DISPOSE:
        delete InstData<StandInData>(cl, obj)->sent;
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET: {
        TagItem* walk = reinterpret_cast<opSet*>(msg)->ops_AttrList;
        while (TagItem* tag = NextTagItem(&walk)) {
            // Each attribute is logged with its data as its only argument, and the superclass
            // still sees the whole OM_SET.
            InstData<StandInData>(cl, obj)->sent->push_back({OM_SET, tag->ti_Tag, {tag->ti_Data}});
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_GET:
    case OM_ADDMEMBER:
    case OM_REMMEMBER:
        return DoSuperMethodA(cl, obj, msg);
    default: {
        // Methods outside this ID range go to the superclass unrecorded. Those inside it are
        // logged and answered with 0, never reaching the superclass.
        if (msg->MethodID < 0xFF00 || msg->MethodID > 0x1FFFF) {
            return DoSuperMethodA(cl, obj, msg);
        }
        // Only the words the message has: a play or stop carries none.
        auto* words = reinterpret_cast<IPTR*>(msg);
        const std::size_t count = ArgumentWords(msg->MethodID);
        // The copy starts at words + 1 to skip the MethodID itself.
        Sent sent{msg->MethodID, 0, std::vector<IPTR>(words + 1, words + 1 + count)};
        InstData<StandInData>(cl, obj)->sent->push_back(sent);
        return 0;
    }
    }
}

MUI_CustomClass* StandInClass()
{
    // The static local creates the class once, on first use, and the code here never frees it.
    static MUI_CustomClass* mcc = MUI_CreateCustomClass(nullptr, MUIC_Notify, nullptr,
                                                        sizeof(StandInData), StandInDispatcher);
    return mcc;
}

} // namespace

Object* NewStandIn()
{
    return NewObject(StandInClass()->mcc_Class, nullptr, TAG_DONE);
}

std::vector<Sent>& SentTo(Object* standIn)
{
    // Valid only for objects made by NewStandIn. The reference lives until that object is
    // disposed.
    return *InstData<StandInData>(StandInClass()->mcc_Class, standIn)->sent;
}

std::vector<IPTR> Methods(Object* standIn)
{
    std::vector<IPTR> methods;
    for (const Sent& sent : SentTo(standIn)) {
        if (sent.method != OM_SET) {
            methods.push_back(sent.method);
        }
    }
    return methods;
}

PadRig::PadRig(const std::vector<std::string>& labels, LONG size)
{
    recorder = NewStandIn();
    Object* group = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, TAG_DONE);
    for (const std::string& label : labels) {
        Object* pad = MUI_NewObject(MUIC_Drum, MUIA_Drum_Key, label.c_str(), MUIA_Drum_Width, size,
                                    MUIA_Drum_Height, size, TAG_DONE);
        pads.push_back(pad);
        DoMethod(group, OM_ADDMEMBER, pad);
        std::vector<Object*> own;
        for (ULONG voice = 0; voice < DRUM_VOICES; ++voice) {
            own.push_back(NewStandIn());
            SetAttrs(pad, DrumVoiceTag(voice), own.back(), TAG_DONE);
        }
        voices.push_back(own);
        // Every pad gets the same recorder, so its log mixes what all pads send.
        SetAttrs(pad, MUIA_Drum_Recorder, recorder, TAG_DONE);
    }
    window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Pads", MUIA_Window_AppWindow, TRUE,
                           MUIA_Window_RootObject, group, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Drumtest", MUIA_Application_Base,
                        "DRUMTEST", MUIA_Application_Window, window, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Processing a few rounds lets the window actually open before a test starts.
    Serve();
}

PadRig::~PadRig()
{
    SetAttrs(window, MUIA_Window_Open, FALSE, TAG_DONE);
    MUI_DisposeObject(app);
    for (auto& own : voices) {
        for (Object* voice : own) {
            DisposeObject(voice);
        }
    }
    DisposeObject(recorder);
}

void PadRig::Serve(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        MuiTestProcess(app);
    }
}

Folder::Folder()
{
    char pattern[] = "/tmp/drumtest.XXXXXX";
    // mkdtemp rewrites the XXXXXX in the local array, and path_ copies the result.
    path_ = mkdtemp(pattern);
}

Folder::~Folder()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::vector<UBYTE> WriteWav(const std::string& path, ULONG frames, ULONG rate, ULONG channels)
{
    SF_INFO info{};
    info.samplerate = int(rate);
    info.channels = int(channels);
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    // Samples are interleaved, frames times channels of them.
    std::vector<short> samples(std::size_t(frames) * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Sample 0 is 1000 and sample 1 is 1131. Values stay within 1000..20999 and repeat every
        // 20000 samples.
        samples[i] = static_cast<short>(1000 + (i * 131) % 20000);
    }
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
    std::vector<UBYTE> pcm;
    for (short s : samples) {
        // High byte first: 1131 (0x046B) becomes 0x04 then 0x6B.
        pcm.push_back(UBYTE(UWORD(s) >> 8));
        pcm.push_back(UBYTE(UWORD(s) & 0xFF));
    }
    return pcm;
}

IPTR Attr(Object* obj, Tag attr)
{
    // Preset to 0, so an attribute GetAttr does not fill reads as 0.
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

std::vector<UBYTE> Sample(Object* pad)
{
    const auto* bytes = reinterpret_cast<const UBYTE*>(Attr(pad, MUIA_Drum_Data));
    const IPTR length = Attr(pad, MUIA_Drum_Length);
    // A null data pointer gives an empty sample whatever the length says.
    return bytes != nullptr ? std::vector<UBYTE>(bytes, bytes + length) : std::vector<UBYTE>{};
}

} // namespace drumtest
