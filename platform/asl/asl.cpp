// The file requester's entry points: the record, its tags, and AslRequest, which asks
// the answerer chosen at start (the dialog).
#include "asl_private.h"

#include <dos/dos.h>
#include <exec/exec.h>
#include <muimaster/mui_private.h>
#include <new>
#include <utility/utility.h>

namespace asl {

namespace {

// Large enough for every pattern a name filter can express for a user.
constexpr ULONG kNameFilterSize = 512;

// Tag data that is NULL becomes an empty string rather than a string built from a null pointer.
std::string TextOf(IPTR value)
{
    const auto* text = reinterpret_cast<CONST_STRPTR>(value);
    return text != nullptr ? std::string(text) : std::string();
}

// Walks the tag list, ignoring tags it does not know. The initial file, drawer and pattern also
// overwrite the record's own strings, so the fr_ pointers must be set again afterwards. The name
// filter is rebuilt from the pattern on every call.
void ApplyTags(FileRequesterRecord& record, TagItem* tags)
{
    Settings& settings = record.settings;
    TagItem* state = tags;
    while (TagItem* tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case ASLFR_TitleText:
            settings.title = TextOf(tag->ti_Data);
            break;
        case ASLFR_PositiveText:
            settings.positiveText = TextOf(tag->ti_Data);
            break;
        case ASLFR_NegativeText:
            settings.negativeText = TextOf(tag->ti_Data);
            break;
        case ASLFR_InitialFile:
            settings.initialFile = record.file = TextOf(tag->ti_Data);
            break;
        case ASLFR_InitialDrawer:
            settings.initialDrawer = record.drawer = TextOf(tag->ti_Data);
            break;
        case ASLFR_InitialPattern:
            settings.pattern = record.pattern = TextOf(tag->ti_Data);
            break;
        case ASLFR_DoSaveMode:
            settings.saveMode = tag->ti_Data != 0;
            break;
        case ASLFR_DoPatterns:
            settings.doPatterns = tag->ti_Data != 0;
            break;
        default:
            break;
        }
    }
    char filter[kNameFilterSize] = {};
    // The filter is cleared first, so an empty pattern or one PatternToNameFilters cannot convert
    // leaves the dialog without a filter.
    settings.nameFilter.clear();
    if (!settings.pattern.empty() &&
        PatternToNameFilters(settings.pattern.c_str(), filter, sizeof(filter))) {
        settings.nameFilter = filter;
    }
}

// Assigning to a std::string may move its bytes, so this must run after every change to file,
// drawer or pattern. An empty string still gives a valid pointer to "".
void PointAtStrings(FileRequesterRecord& record)
{
    record.pub.fr_File = record.file.data();
    record.pub.fr_Drawer = record.drawer.data();
    record.pub.fr_Pattern = record.pattern.data();
}

FileAnswerer g_answerer = RunFileDialog;

// Opens asl.library only to check that it is there, then closes it at once.
bool AslAvailable()
{
    Library* base = OpenLibrary(AslName, 0);
    if (base == nullptr) {
        return false;
    }
    CloseLibrary(base);
    return true;
}

} // namespace

FileAnswerer SetFileAnswerer(FileAnswerer answerer)
{
    const FileAnswerer previous = g_answerer;
    // NULL restores the dialog as the answerer.
    g_answerer = answerer != nullptr ? answerer : RunFileDialog;
    return previous;
}

// The drawer is every byte before where PathPart points. For "Work:Sounds/kick.wav" that gives
// drawer "Work:Sounds" and file "kick.wav". A NULL from PathPart gives an empty drawer.
Choice SplitPath(CONST_STRPTR path)
{
    CONST_STRPTR file = FilePart(path);
    CONST_STRPTR end = PathPart(path);
    Choice choice;
    choice.drawer.assign(path, end != nullptr ? static_cast<std::size_t>(end - path) : 0);
    choice.file = file != nullptr ? file : "";
    return choice;
}

} // namespace asl

using namespace asl;

APTR AllocAslRequest(ULONG type, TagItem* tags)
{
    if (type != ASL_FileRequest || !AslAvailable()) {
        return nullptr;
    }
    auto* record = new (std::nothrow) FileRequesterRecord;
    if (record == nullptr) {
        return nullptr;
    }
    // An allocation failure while copying tag strings frees the half-built record and reports no
    // requester.
    try {
        ApplyTags(*record, tags);
    } catch (const std::bad_alloc&) {
        delete record;
        return nullptr;
    }
    PointAtStrings(*record);
    return &record->pub;
}

BOOL AslRequest(APTR requester, TagItem* tags)
{
    if (requester == nullptr) {
        return FALSE;
    }
    // A file dialog belongs to the task that runs the windows.
    mui::EnsureQt();
    if (!mui::InMainTask()) {
        return FALSE;
    }
    auto* record = reinterpret_cast<FileRequesterRecord*>(requester);
    try {
        // Tags given here override those from AllocAslRequest. After Cancel the strings keep these
        // values and not a choice.
        ApplyTags(*record, tags);
        PointAtStrings(*record);
        const std::optional<Choice> choice = g_answerer(record->settings);
        if (!choice) {
            return FALSE;
        }
        record->drawer = choice->drawer;
        record->file = choice->file;
        PointAtStrings(*record);
        return TRUE;
    } catch (const std::bad_alloc&) {
        // A failed assignment may have left a string moved, so the pointers are set again before
        // returning.
        PointAtStrings(*record);
        return FALSE;
    }
}

void FreeAslRequest(APTR requester)
{
    delete reinterpret_cast<FileRequesterRecord*>(requester);
}
