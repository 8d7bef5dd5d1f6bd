// The file requester's entry points: the record, its tags, and the way AslRequest
// goes (a test's answer, else the dialog).
#include "asl_private.h"

#include <dos/dos.h>
#include <exec/exec.h>
#include <muimaster/mui_private.h>
#include <muimaster/muitest.h>
#include <new>
#include <utility/utility.h>

namespace asl {

namespace {

// The kind of requester answers in the MUI layer's test interface.
constexpr CONST_STRPTR kTestAnswerKind = "file";
// Large enough for every pattern a name filter can express for a user.
constexpr ULONG kNameFilterSize = 512;

std::string TextOf(IPTR value)
{
    const auto* text = reinterpret_cast<CONST_STRPTR>(value);
    return text != nullptr ? std::string(text) : std::string();
}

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
    settings.nameFilter.clear();
    if (!settings.pattern.empty() &&
        PatternToNameFilters(settings.pattern.c_str(), filter, sizeof(filter))) {
        settings.nameFilter = filter;
    }
}

void PointAtStrings(FileRequesterRecord& record)
{
    record.pub.fr_File = record.file.data();
    record.pub.fr_Drawer = record.drawer.data();
    record.pub.fr_Pattern = record.pattern.data();
}

// What a test reads of a requester it answers, one "name=value" line each.
std::string Describe(const Settings& settings)
{
    return "Title=" + settings.title + "\nPositive=" + settings.positiveText +
           "\nNegative=" + settings.negativeText + "\nDrawer=" + settings.initialDrawer +
           "\nFile=" + settings.initialFile + "\nPattern=" + settings.pattern +
           "\nFilter=" + settings.nameFilter + "\nSaveMode=" + (settings.saveMode ? "1" : "0") +
           "\nDoPatterns=" + (settings.doPatterns ? "1" : "0");
}

// A test's answer when one is queued, else the dialog.
std::optional<Choice> Ask(const Settings& settings)
{
    MuiTestAnswer answer;
    if (MuiTestTakeAnswer(kTestAnswerKind, Describe(settings).c_str(), &answer)) {
        if (answer.result == 0) {
            return std::nullopt;
        }
        return SplitPath(answer.text);
    }
    return RunFileDialog(settings);
}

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
        ApplyTags(*record, tags);
        PointAtStrings(*record);
        const std::optional<Choice> choice = Ask(record->settings);
        if (!choice) {
            return FALSE;
        }
        record->drawer = choice->drawer;
        record->file = choice->file;
        PointAtStrings(*record);
        return TRUE;
    } catch (const std::bad_alloc&) {
        PointAtStrings(*record);
        return FALSE;
    }
}

void FreeAslRequest(APTR requester)
{
    delete reinterpret_cast<FileRequesterRecord*>(requester);
}
