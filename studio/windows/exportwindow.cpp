// The export window: how the arrangement is exported, and the button that starts it.
#include "windowparts.h"

#include <studio/export/exportprocess.h>
#include <studio/studio.h>

namespace {

// The cycles read their entries for as long as they live.
CONST_STRPTR kFormatEntries[] = {"Mp3", "Ogg", nullptr};
// Each list ends in nullptr, which is where the cycle stops reading entries.
CONST_STRPTR kBitrateModeEntries[] = {"cbr", "abr", "vbr", nullptr};
CONST_STRPTR kBitrateEntries[] = {"128 kbps", "192 kbps", "224 kbps",
                                  "280 kbps", "320 kbps", nullptr};
CONST_STRPTR kQualityEntries[] = {"high", "medium", "low", nullptr};

Object* Cycle(CONST_STRPTR* entries)
{
    // Each cycle starts on its first entry, index 0.
    return MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, entries, TAG_DONE);
}

} // namespace

Object* MakeExportWindow(Studio& s)
{
    // The cycles are kept in the Studio because InstallExportWindowNotifications wires them later,
    // so it must run after this.
    s.ExportFormat = Cycle(kFormatEntries);
    s.ExportBitrateMode = Cycle(kBitrateModeEntries);
    s.ExportBitrate = Cycle(kBitrateEntries);
    s.ExportQuality = Cycle(kQualityEntries);
    // Two columns fill row by row: the labels Format and Bitratemode, then their cycles, then the
    // labels Bitrate and Quality, then theirs.
    Object* choices = MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 2, Child,
                                    CenteredLabel("Format"), Child, CenteredLabel("Bitratemode"),
                                    Child, s.ExportFormat, Child, s.ExportBitrateMode, Child,
                                    CenteredLabel("Bitrate"), Child, CenteredLabel("Quality"),
                                    Child, s.ExportBitrate, Child, s.ExportQuality, TAG_DONE);
    // The fixed height of 15 keeps the horizontal gauge from growing with the window.
    s.ExportGauge = MUI_NewObject(MUIC_Gauge, MUIA_FixHeight, 15, MUIA_Gauge_Horiz, TRUE, TAG_DONE);
    Object* framed =
        MUI_NewObject(MUIC_Group, MUIA_Background, MUII_GroupBack, MUIA_Frame, MUIV_Frame_Group,
                      Child, choices, Child, s.ExportGauge, TAG_DONE);
    s.ExportRunButton = MUI_MakeObject(MUIO_Button, "Export");
    Object* root = MUI_NewObject(MUIC_Group, Child, framed, Child, s.ExportRunButton, TAG_DONE);
    return MakeWindow("Export", MAKE_ID('H', 'R', 'L', '5'), root);
}

// Each cycle hands its index to the exporter as soon as it changes; only the button
// exports.
void InstallExportWindowNotifications(Studio& s)
{
    // On release the exporter gets MUIM_Exportprocess_Export; the 1 counts the words that follow
    // the object.
    DoMethod(s.ExportRunButton, MUIM_Notify, MUIA_Pressed, FALSE, s.Exporter, 1,
             MUIM_Exportprocess_Export);
    const struct {
        Object* cycle;
        Tag attr;
    } choices[] = {{s.ExportFormat, MUIA_Exportprocess_Format},
                   {s.ExportBitrateMode, MUIA_Exportprocess_BitrateMode},
                   {s.ExportBitrate, MUIA_Exportprocess_Bitrate},
                   {s.ExportQuality, MUIA_Exportprocess_Quality}};
    for (const auto& choice : choices) {
        // The 3 words are MUIM_Set, the attribute and the cycle's new index, so choosing "Ogg"
        // sets MUIA_Exportprocess_Format to 1. Only changes are forwarded, so the exporter hears
        // nothing from here until a cycle's index changes.
        DoMethod(choice.cycle, MUIM_Notify, MUIA_Cycle_Active, MUIV_EveryTime, s.Exporter, 3,
                 MUIM_Set, choice.attr, MUIV_TriggerValue);
    }
}
