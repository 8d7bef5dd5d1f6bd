// The Exportprocess class: its record, its two methods and the dispatcher.
#include "exportfile.h"
#include "exportprocess_private.h"

#include <common/replacefile.h>
#include <common/sharedmethods.h>
#include <common/skeleton.h>
#include <cstring>
#include <intuition/intuition.h>
#include <studio/privateclass.h>
#include <utility/utility.h>

namespace {

// The title, name pattern and mode of the save requester that Export opens.
constexpr CONST_STRPTR kExportTitle = "Export music as...";
constexpr CONST_STRPTR kExportPattern = "#?.(ogg|mp3)";
constexpr LONG kSaveMode = 1;
// A choice that does not fit the path buffer is not cut to another name.
constexpr CONST_STRPTR kPathTooLongText = "The file name is too long !";
// Export takes a buffer of this size from the pool for the chosen path and frees it with the same
// size.
constexpr ULONG kPathBufferSize = 200;
constexpr CONST_STRPTR kVorbisfile = "vorbisfile.library";

ExportprocessData* Data(Class* cl, Object* obj)
{
    return InstData<ExportprocessData>(cl, obj);
}

// Looks `name` up among the libraries of kExportprocessRow and returns the base at the same index,
// or nullptr when no entry has that name.
Library* OpenedBase(CONST_STRPTR name)
{
    for (ULONG i = 0; i < kExportprocessRow.libraryCount; ++i) {
        if (std::strcmp(kExportprocessRow.libraries[i].name, name) == 0) {
            return kExportprocessRow.bases[i];
        }
    }
    return nullptr;
}

void Init(Class* cl, Object* obj, ExportprocessData* data)
{
    data->vorbisBase = OpenedBase(kVorbisfile);
}

// Tells SkeletonNew and SkeletonDispose which member holds the record's pool and which step
// initialises the record.
constexpr ClassParts<ExportprocessData> kParts = {.pool = &ExportprocessData::pool, .init = Init};

IPTR New(Class* cl, Object* obj, Msg msg)
{
    return SkeletonNew(cl, obj, msg, kExportprocessRow, kParts);
}

IPTR Dispose(Class* cl, Object* obj, Msg msg)
{
    return SkeletonDispose(cl, obj, msg, kExportprocessRow, kParts);
}

// Copies each recognised tag into the record as given, with no range check, and then passes every
// tag on to the superclass. The encoders and ExportExtension read these values later; for example,
// a Format of 0 means ".mp3".
IPTR Set(Class* cl, Object* obj, Msg msg)
{
    ExportprocessData* data = Data(cl, obj);
    TagItem* walk = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    while (TagItem* tag = NextTagItem(&walk)) {
        const IPTR value = tag->ti_Data;
        switch (tag->ti_Tag) {
        case MUIA_Exportprocess_BitrateMode:
            data->bitrateMode = static_cast<LONG>(value);
            break;
        case MUIA_Exportprocess_Bitrate:
            data->bitrate = static_cast<LONG>(value);
            break;
        case MUIA_Exportprocess_Format:
            data->format = static_cast<LONG>(value);
            break;
        case MUIA_Exportprocess_Quality:
            data->quality = static_cast<LONG>(value);
            break;
        case MUIA_Exportprocess_Mixer:
            data->mixer = reinterpret_cast<Object*>(value);
            break;
        case MUIA_Exportprocess_Gauge:
            data->gauge = reinterpret_cast<Object*>(value);
            break;
        case MUIA_Exportprocess_Window:
            data->window = reinterpret_cast<Object*>(value);
            break;
        default:
            break;
        }
    }
    return DoSuperMethodA(cl, obj, msg);
}

void BusyPointer(Object* obj, BOOL busy)
{
    SetWindowPointer(_window(obj), WA_BusyPointer, busy, TAG_DONE);
}

// The file is the chosen name with the format's extension: that is the file the user
// is asked about when it is there already, and the one written after "Yes".
void ExportTo(Class* cl, Object* obj, CONST_STRPTR path)
{
    ExportprocessData* data = Data(cl, obj);
    CONST_STRPTR extension = ExportExtension(data);
    STRPTR named = AddExtension(data->pool, path, extension);
    if (named == nullptr) {
        return;
    }
    // When no export window was set, the question about replacing the file goes to the object's
    // own window.
    if (MayReplaceFile(obj, data->window != nullptr ? data->window : _win(obj), named)) {
        BusyPointer(obj, TRUE);
        ExportMix(cl, obj, named, EXPORTMODE_ENCODER);
        BusyPointer(obj, FALSE);
    }
    // This size must match what AddExtension took. For "song" and ".mp3" that is 4 + 4 + 1 = 9
    // bytes, whether or not the path already ended in the extension.
    FreePooled(data->pool, named,
               static_cast<ULONG>(std::strlen(path) + std::strlen(extension) + 1));
}

IPTR Export(Class* cl, Object* obj, Msg msg)
{
    ExportprocessData* data = Data(cl, obj);
    // Without this buffer the requester is skipped, but the export window is still closed below.
    auto* path = static_cast<STRPTR>(AllocPooled(data->pool, kPathBufferSize));
    if (path != nullptr) {
        // data->drawer and data->file serve as both start and result, so the next requester opens
        // at the last choice.
        const LONG chosen = FileRequest(kExportTitle, kSaveMode, kExportPattern, data->drawer, path,
                                        data->drawer, data->file, data->file);
        if (chosen == FILEREQUEST_CHOSEN) {
            ExportTo(cl, obj, path);
        } else if (chosen == FILEREQUEST_TOO_LONG) {
            MUI_Request(_app(obj), _win(obj), 0, nullptr, "Ok", "%s", kPathTooLongText);
        }
        FreePooled(data->pool, path, kPathBufferSize);
    }
    // The export window closes whatever happened: a written file, a cancel or a failure.
    if (data->window != nullptr) {
        SetAttrs(data->window, MUIA_Window_Open, FALSE, TAG_DONE);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// The path is written as given. No extension is added and no replace question is asked here;
// SaveMixViaReggae checks the target itself.
IPTR SaveMix(Class* cl, Object* obj, Msg msg)
{
    const auto* save = reinterpret_cast<ExportprocessSaveMixMsg*>(msg);
    ExportMix(cl, obj, save->Path, EXPORTMODE_FRAMEWORK);
    return DoSuperMethodA(cl, obj, msg);
}

IPTR Dispatcher(Class* cl, Object* obj, Msg msg)
{
    // A null class or object gets 0 without reaching the superclass.
    if (cl == nullptr || obj == nullptr) {
        return 0;
    }
    switch (msg->MethodID) {
    case OM_NEW:
        return New(cl, obj, msg);
    case OM_DISPOSE:
        return Dispose(cl, obj, msg);
    case OM_SET:
        return Set(cl, obj, msg);
    case MUIM_AskMinMax:
        return PrivateAskMinMax(cl, obj, msg);
    case MUIM_Draw:
        return DrawSuper(cl, obj, msg);
    case MUIM_Setup:
        return PrivateSetup(cl, obj, msg);
    case MUIM_Cleanup:
        return CleanupSuper(cl, obj, msg);
    case MUIM_Exportprocess_Export:
        return Export(cl, obj, msg);
    case MUIM_Exportprocess_SaveMix:
        return SaveMix(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

// The class is a subclass of Area, and each instance carries an ExportprocessData record.
MUI_CustomClass* CreateExportprocessClass()
{
    return MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(ExportprocessData),
                                 Dispatcher);
}
