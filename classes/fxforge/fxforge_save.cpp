// The Save Music window: the media framework's format choice and "Save as...", which
// asks for a name and has the program's exporter write the mix there.
#include "fxforge_private.h"

#include <common/filerequest.h>
#include <common/replacefile.h>
#include <reggae/reggae.h>

namespace {

constexpr CONST_STRPTR kMultimediaClass = "multimedia/multimedia.class";
constexpr ULONG kMultimediaVersion = 52;
constexpr ULONG kSaveWindowID = MAKE_ID('H', 'R', 'L', '9');
constexpr ULONG kSavePathSize = 200;
// The exporter's save method (MUIM_Exportprocess_SaveMix of the program's private
// class), sent with the chosen path.
constexpr IPTR kExporterSaveMix = 0xFF96;

} // namespace

// Built at the first Setup; a later Setup (the main window opened again) keeps the
// window and the format chosen in it.
void FxforgeBuildSaveWindow(Object* obj, FxforgeData* data)
{
    if (data->saveWindow != nullptr) {
        return;
    }
    Library* multimedia = OpenLibrary(kMultimediaClass, kMultimediaVersion);
    if (multimedia == nullptr) {
        return;
    }
    Object* button = MUI_MakeObject(MUIO_Button, "Save as...");
    Object* choice = ReggaeFormatChoice(RGA_ChoiceAudio, 1, RGA_ChoiceWritable, 1,
                                        RGA_ChoiceOptions, 1, MUIA_Frame, MUIV_Frame_Group);
    Object* group = MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_Group, MUIA_Background,
                                  MUII_GroupBack, Child, choice, Child, button, TAG_DONE);
    Object* window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Save Music", MUIA_Window_ID,
                                   kSaveWindowID, MUIA_Window_SizeGadget, TRUE, MUIA_Window_DragBar,
                                   TRUE, MUIA_Window_DepthGadget, TRUE, MUIA_Window_CloseGadget,
                                   TRUE, MUIA_Window_RootObject, group, TAG_DONE);
    if (window != nullptr) {
        DoMethod(_app(obj), OM_ADDMEMBER, window);
        DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, window, 3, MUIM_Set,
                 MUIA_Window_Open, FALSE);
        DoMethod(button, MUIM_Notify, MUIA_Pressed, FALSE, obj, 1, MUIM_Fxforge_SaveAs);
        data->formatGui = choice;
        data->saveButton = button;
        data->saveWindow = window;
    }
    CloseLibrary(multimedia);
}

IPTR FxforgeSaveAs(Class* cl, Object* obj, Msg msg)
{
    FxforgeData* data = FxforgeInst(cl, obj);
    char path[kSavePathSize] = {};
    const LONG result =
        FileRequest("Save music as...", 1, "#?.(wav|aiff)", data->requesterDrawer, path,
                    data->requesterDrawer, data->requesterFile, data->requesterFile);
    // "No" to replacing the file there is as a cancel: nothing is written and the
    // window stays open.
    if (result == FILEREQUEST_CHOSEN && MayReplaceFile(obj, data->saveWindow, path)) {
        FxforgeBusy(obj, TRUE);
        if (data->exporter != nullptr) {
            DoMethod(data->exporter, kExporterSaveMix, path);
        }
        SetAttrs(data->saveWindow, MUIA_Window_Open, FALSE, TAG_DONE);
        FxforgeBusy(obj, FALSE);
    } else if (result == FILEREQUEST_TOO_LONG) {
        FxforgeRequest(obj, kPathTooLongText);
    }
    return DoSuperMethodA(cl, obj, msg);
}
