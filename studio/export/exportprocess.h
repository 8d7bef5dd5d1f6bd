// Exportprocess: the program's private class that exports the arrangement. Its one
// hidden object, Exporter, holds the export window's four choices, mixes the tracks
// that are on and writes them as MP3, Ogg Vorbis or, through the media framework, in
// the format chosen in the track mixer's Save Music window.
#pragma once

#include <intuition/classes.h>
#include <muimaster/mui.h>

// Attributes, all settable only (.S.).
constexpr Tag MUIA_Exportprocess_BitrateMode = 0xFF82; // LONG: 0 "cbr", 1 "abr", 2 "vbr"
constexpr Tag MUIA_Exportprocess_Bitrate = 0xFF83;     // LONG: 0..4, 128 to 320 kbps
constexpr Tag MUIA_Exportprocess_Format = 0xFF84;      // LONG: 0 "Mp3", else "Ogg"
constexpr Tag MUIA_Exportprocess_Quality = 0xFF85;     // LONG: 0 "high", 1 "medium", 2 "low"
constexpr Tag MUIA_Exportprocess_Mixer = 0xFF86;       // Object*: the track mixer
constexpr Tag MUIA_Exportprocess_Gauge = 0xFF87;       // Object*: the export window's gauge
constexpr Tag MUIA_Exportprocess_Window = 0xFF88;      // Object*: the export window

// Methods.
constexpr IPTR MUIM_Exportprocess_Export = 0xFF95;  // none: asks for a name, then exports
constexpr IPTR MUIM_Exportprocess_SaveMix = 0xFF96; // ExportprocessSaveMixMsg

struct ExportprocessSaveMixMsg {
    IPTR MethodID;
    STRPTR Path; // the full path to write, as chosen
};
static_assert(IsMessageLayout<ExportprocessSaveMixMsg>());

// The class, made once at start-up (superclass Area.mui); NULL when it cannot be made.
MUI_CustomClass* CreateExportprocessClass();
