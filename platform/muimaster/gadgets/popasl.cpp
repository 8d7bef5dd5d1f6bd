// Popasl.mui: a string with a button that opens a file requester; the chosen path
// (drawer joined with the file name) becomes the string's contents, so the string's
// notifications fire as if the user had typed it.
#include "gadgets_private.h"

#include <asl/asl.h>
#include <dos/dos.h>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// Requester settings taken from the ASLFR tags at creation only, plus whether a requester is open
// now.
struct PopaslData {
    ULONG type = ASL_FileRequest;
    std::string title;
    std::string initialDrawer;
    std::string initialFile;
    std::string pattern;
    bool doPatterns = false;
    bool saveMode = false;
    // True while AslRequest runs, so a second open request is refused meanwhile.
    bool active = false;
};

IPTR PopaslNew(Class* cl, Object* trueClass, Msg msg)
{
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) PopaslData;
    // Unknown tags are ignored here, because the superclass already saw the whole list in
    // SuperNew.
    TagItem* state = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    while (TagItem* tag = NextTagItem(&state)) {
        switch (tag->ti_Tag) {
        case MUIA_Popasl_Type:
            data->type = static_cast<ULONG>(tag->ti_Data);
            break;
        case ASLFR_TitleText:
            data->title = TextValue(tag->ti_Data);
            break;
        case ASLFR_InitialDrawer:
            data->initialDrawer = TextValue(tag->ti_Data);
            break;
        case ASLFR_InitialFile:
            data->initialFile = TextValue(tag->ti_Data);
            break;
        case ASLFR_InitialPattern:
            data->pattern = TextValue(tag->ti_Data);
            break;
        case ASLFR_DoPatterns:
            data->doPatterns = tag->ti_Data != 0;
            break;
        case ASLFR_DoSaveMode:
            data->saveMode = tag->ti_Data != 0;
            break;
        default:
            break;
        }
    }
    return reinterpret_cast<IPTR>(obj);
}

// The requester's drawer joined with its file, as AddPart joins them.
std::string ChosenPath(const FileRequester* request)
{
    const std::string drawer = request->fr_Drawer != nullptr ? request->fr_Drawer : "";
    const std::string file = request->fr_File != nullptr ? request->fr_File : "";
    // Room for the drawer, the file, a separator and the terminating NUL. The vector's zero fill
    // also terminates the copied drawer.
    std::vector<char> path(drawer.size() + file.size() + 2, '\0');
    drawer.copy(path.data(), drawer.size());
    // AddPart puts a '/' between the parts only where one is needed. If it fails, the two parts
    // are simply joined.
    if (!AddPart(path.data(), file.c_str(), static_cast<ULONG>(path.size()))) {
        return drawer + file;
    }
    return path.data();
}

IPTR PopaslOpen(Class* cl, Object* obj)
{
    auto* data = InstData<PopaslData>(cl, obj);
    // Returns 0 at once while a requester is already open, or when the type is not a file request,
    // the only kind handled.
    if (data->active || data->type != ASL_FileRequest) {
        return 0;
    }
    // An empty pattern is passed as null rather than as an empty string.
    APTR request = AllocAslRequestTags(
        ASL_FileRequest, ASLFR_TitleText, data->title.c_str(), ASLFR_InitialDrawer,
        data->initialDrawer.c_str(), ASLFR_InitialFile, data->initialFile.c_str(),
        ASLFR_InitialPattern, data->pattern.empty() ? nullptr : data->pattern.c_str(),
        ASLFR_DoPatterns, data->doPatterns, ASLFR_DoSaveMode, data->saveMode, TAG_DONE);
    if (request == nullptr) {
        return 0;
    }
    // AslRequest blocks until the user answers, and the object may be disposed meanwhile. The
    // alive token tells whether data and obj may still be touched afterwards.
    std::shared_ptr<bool> alive = AliveToken(obj);
    data->active = true;
    const BOOL chosen = AslRequest(request, nullptr);
    if (alive != nullptr && *alive) {
        data->active = false;
        if (chosen) {
            const std::string path = ChosenPath(static_cast<FileRequester*>(request));
            IPTR string = 0;
            GetAttr(MUIA_Popstring_String, obj, &string);
            // Setting the string's contents makes its notifications fire as a typed entry would.
            SetAttrs(reinterpret_cast<Object*>(string), MUIA_String_Contents, path.c_str(),
                     TAG_DONE);
        }
    }
    // Freed whether or not a file was chosen and whether or not the object survived.
    FreeAslRequest(request);
    // Nonzero only when the user chose a file.
    return chosen;
}

} // namespace

const ULONG kPopaslRecordSize = sizeof(PopaslData);

IPTR PopaslDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return PopaslNew(cl, obj, msg);
    case OM_DISPOSE:
        InstData<PopaslData>(cl, obj)->~PopaslData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        auto* data = InstData<PopaslData>(cl, obj);
        if (get->opg_AttrID == MUIA_Popasl_Active) {
            *get->opg_Storage = data->active;
            return TRUE;
        }
        if (get->opg_AttrID == MUIA_Popasl_Type) {
            *get->opg_Storage = data->type;
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_Popstring_Open:
        return PopaslOpen(cl, obj);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui
