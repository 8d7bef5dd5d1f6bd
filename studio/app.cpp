// The application object, the close requests of its windows and the input loop.
#include "studio.h"

Object* MakeApp(Studio& s)
{
    return MUI_NewObject(
        MUIC_Application, MUIA_Application_Title, "Harmorel", MUIA_Application_Author,
        "The Harmorel developers", MUIA_Application_Description, "Orvelane", MUIA_Application_Base,
        "Harmorel", MUIA_Application_Window, s.MainWindow, MUIA_Application_Window, s.AboutWindow,
        MUIA_Application_Window, s.DrumpadWindow, MUIA_Application_Window, s.PianoWindow,
        MUIA_Application_Window, s.ExportWindow, MUIA_Application_Window, s.MidiInfoWindow,
        MUIA_Application_Window, s.SettingsWindow, MUIA_Application_Window, s.InfoWindow, TAG_DONE);
}

// The main window's close gadget ends the program. The about window is the outside
// class's own, and the information window is closed only by the start-up.
void InstallCloseRequests(Studio& s)
{
    DoMethod(s.MainWindow, MUIM_Notify, MUIA_Window_CloseRequest, TRUE, s.App, 2,
             MUIM_Application_ReturnID, MUIV_Application_ReturnID_Quit);
    Object* closable[] = {s.DrumpadWindow, s.PianoWindow, s.ExportWindow, s.MidiInfoWindow,
                          s.SettingsWindow};
    for (Object* window : closable) {
        DoMethod(window, MUIM_Notify, MUIA_Window_CloseRequest, MUIV_EveryTime, MUIV_Notify_Self, 3,
                 MUIM_Set, MUIA_Window_Open, FALSE);
    }
}

// Menu items hand their user data back as IDs too; only Quit's -1 ends the loop.
void RunMainLoop(Object* app)
{
    ULONG signals = 0;
    for (;;) {
        const LONG id = static_cast<LONG>(DoMethod(app, MUIM_Application_NewInput, &signals));
        if (id == MUIV_Application_ReturnID_Quit) {
            return;
        }
        if (signals == 0) {
            continue;
        }
        signals = Wait(signals | SIGBREAKF_CTRL_C);
        if ((signals & SIGBREAKF_CTRL_C) != 0) {
            return;
        }
    }
}
