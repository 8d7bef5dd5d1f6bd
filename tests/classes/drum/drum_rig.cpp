#include "drum_rig.h"

#include <classes/fxforge/fxforge.h>
#include <classes/player/player.h>
#include <muimaster/muitest.h>
#include <random>
#include <support/pcm.h>
#include <support/sound_file.h>
#include <unistd.h>
#include <utility/utility.h>

namespace drumtest {

Object* NewStandIn()
{
    // The argument words of the methods a pad sends to its voices and its recorder; a
    // play or stop carries none.
    return testsupport::NewStandIn(
        {{{MUIM_Player_Load, sizeof(PlayerLoadMsg) / sizeof(IPTR) - 1},
          {MUIM_Fxforge_RecordFeed, sizeof(FxforgeRecordFeedMsg) / sizeof(IPTR) - 1}},
         true,
         true,
         0});
}

PadRig::PadRig(const std::vector<std::string>& labels, LONG size)
{
    // Made before the pads, so the same recorder can be set on each of them.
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
        SetAttrs(pad, MUIA_Drum_Recorder, recorder, TAG_DONE);
    }
    window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Pads", MUIA_Window_AppWindow, TRUE,
                           MUIA_Window_RootObject, group, TAG_DONE);
    app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Drumtest", MUIA_Application_Base,
                        "DRUMTEST", MUIA_Application_Window, window, TAG_DONE);
    SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
    // Serving once here lets the window lay out, so tests can read a pad's box straight away.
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

std::vector<UBYTE> WriteWav(const std::string& path, ULONG frames, ULONG rate, ULONG channels)
{
    std::vector<std::int16_t> samples(std::size_t(frames) * channels);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // For example, i = 0 gives 1000 and i = 1 gives 1131; every value lies from 1000 to 20999,
        // so it fits in 16 bits and is never zero, which keeps it apart from trimmed silence.
        samples[i] = static_cast<std::int16_t>(1000 + (i * 131) % 20000);
    }
    testsupport::WriteSoundFile(path, samples, int(rate), int(channels));
    return testsupport::BigEndianPcm(samples);
}

IPTR Attr(Object* obj, Tag attr)
{
    // Starting at zero means an attribute that GetAttr does not fill reads as 0.
    IPTR value = 0;
    GetAttr(attr, obj, &value);
    return value;
}

std::vector<UBYTE> Sample(Object* pad)
{
    const auto* bytes = reinterpret_cast<const UBYTE*>(Attr(pad, MUIA_Drum_Data));
    const IPTR length = Attr(pad, MUIA_Drum_Length);
    // A pad with no sound has null data, which yields an empty vector.
    return bytes != nullptr ? std::vector<UBYTE>(bytes, bytes + length) : std::vector<UBYTE>{};
}

} // namespace drumtest
