// The rows of the skeleton's classes. Each class library links its own copy of this
// file, so the bases below are per class library, as the classes expect.
#include "classrows.h"

#include <array>
#include <cstddef>

namespace {

// Concatenates two tables at compile time, the first's entries then the second's, keeping their
// order.
template <std::size_t A, std::size_t B>
constexpr std::array<LibraryOpen, A + B> Join(const std::array<LibraryOpen, A>& first,
                                              const std::array<LibraryOpen, B>& second)
{
    // The array is value-initialized so that it is fully initialized in the constexpr function
    // before its entries are assigned.
    std::array<LibraryOpen, A + B> joined{};
    for (std::size_t i = 0; i < A; ++i) {
        joined[i] = first[i];
    }
    for (std::size_t i = 0; i < B; ++i) {
        joined[A + i] = second[i];
    }
    return joined;
}

// Puddle and threshold sizes for the rows' pools. Each threshold is half its puddle, and the MIDI
// pair is a hundredth of the big pair.
constexpr ULONG kBigPuddle = 100000000;
constexpr ULONG kBigThreshold = 50000000;
constexpr ULONG kMidiPuddle = 1000000;
constexpr ULONG kMidiThreshold = 500000;

// The media framework's five classes, in the order every class opens them.
constexpr std::array<LibraryOpen, 5> kMedia = {{{"multimedia/multimedia.class", 52},
                                                {"multimedia/rawaudio.filter", 51},
                                                {"multimedia/audio.output", 51},
                                                {"multimedia/audiopcm.encoder", 51},
                                                {"multimedia/file.output", 52}}};

// The instrument classes' table is the five media classes followed by cybergraphics and cairo,
// seven entries in all.
constexpr auto kInstrument =
    Join(kMedia, std::array<LibraryOpen, 2>{{{"cybergraphics.library", 0}, {"cairo.library", 7}}});
// The MIDI table is the instrument table with camd.library added last, eight entries in all.
constexpr auto kMidi = Join(kInstrument, std::array<LibraryOpen, 1>{{{"camd.library", 50}}});
// The processing table opens utility.library first, then the media classes, then
// vorbisfile.library, seven entries in all.
constexpr auto kProcessing =
    Join(Join(std::array<LibraryOpen, 1>{{{"utility.library", 0}}}, kMedia),
         std::array<LibraryOpen, 1>{{{"vorbisfile.library", 0}}});

// There is one base array per row, each sized from the table its row names, so a row's bases
// always have a slot for every library it lists. Rows that share a table still get separate
// arrays.
Library* playerBases[kInstrument.size()];
Library* soundBases[kInstrument.size()];
Library* drumBases[kInstrument.size()];
Library* piBases[kInstrument.size()];
Library* midiBases[kMidi.size()];
Library* fxforgeBases[kMedia.size()];
Library* filterprocessBases[kProcessing.size()];
Library* exportprocessBases[kProcessing.size()];

// Gives a table's entry count as a ULONG for libraryCount. The count is taken from the array type,
// so it cannot drift from the table's contents.
template <std::size_t N> constexpr ULONG Count(const std::array<LibraryOpen, N>&)
{
    return N;
}

} // namespace

// The player and sound rows share their table and pool sizes. They differ in their process name
// and in the stack size: 1000 here against 10 000 000 for the sound row.
const ClassRow kPlayerRow = {.fill = TRUE,
                             .poolCount = 1,
                             .puddleSize = kBigPuddle,
                             .threshSize = kBigThreshold,
                             .libraries = kInstrument.data(),
                             .libraryCount = Count(kInstrument),
                             .bases = playerBases,
                             .processName = "Playerplayer",
                             .stackSize = 1000};

const ClassRow kSoundRow = {.fill = TRUE,
                            .poolCount = 1,
                            .puddleSize = kBigPuddle,
                            .threshSize = kBigThreshold,
                            .libraries = kInstrument.data(),
                            .libraryCount = Count(kInstrument),
                            .bases = soundBases,
                            .processName = "Soundplayer",
                            .stackSize = 10000000};

// The drum row leaves processName NULL and stackSize 0, so the class has no process object.
const ClassRow kDrumRow = {.fill = TRUE,
                           .poolCount = 1,
                           .puddleSize = kBigPuddle,
                           .threshSize = kBigThreshold,
                           .libraries = kInstrument.data(),
                           .libraryCount = Count(kInstrument),
                           .bases = drumBases};

// The piano row is the only row with two pools.
const ClassRow kPiRow = {.fill = TRUE,
                         .poolCount = 2,
                         .puddleSize = kBigPuddle,
                         .threshSize = kBigThreshold,
                         .libraries = kInstrument.data(),
                         .libraryCount = Count(kInstrument),
                         .bases = piBases};

// The MIDI row takes the smaller pool sizes and the table that ends with camd.library.
const ClassRow kMidiRow = {.fill = TRUE,
                           .poolCount = 1,
                           .puddleSize = kMidiPuddle,
                           .threshSize = kMidiThreshold,
                           .libraries = kMidi.data(),
                           .libraryCount = Count(kMidi),
                           .bases = midiBases,
                           .processName = "Midi",
                           .stackSize = 1000};

// The fxforge row opens only the five media classes and has no process object.
const ClassRow kFxforgeRow = {.fill = TRUE,
                              .poolCount = 1,
                              .puddleSize = kBigPuddle,
                              .threshSize = kBigThreshold,
                              .libraries = kMedia.data(),
                              .libraryCount = Count(kMedia),
                              .bases = fxforgeBases};

// Both processing rows leave their area unfilled and give their pool back before closing their
// libraries. They differ from each other only in their base array.
const ClassRow kFilterprocessRow = {.fill = FALSE,
                                    .poolCount = 1,
                                    .puddleSize = kBigPuddle,
                                    .threshSize = kBigThreshold,
                                    .libraries = kProcessing.data(),
                                    .libraryCount = Count(kProcessing),
                                    .bases = filterprocessBases,
                                    .poolBeforeLibraries = true};

const ClassRow kExportprocessRow = {.fill = FALSE,
                                    .poolCount = 1,
                                    .puddleSize = kBigPuddle,
                                    .threshSize = kBigThreshold,
                                    .libraries = kProcessing.data(),
                                    .libraryCount = Count(kProcessing),
                                    .bases = exportprocessBases,
                                    .poolBeforeLibraries = true};
