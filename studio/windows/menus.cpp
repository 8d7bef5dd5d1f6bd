// The main window's menu strip and what its items do.
#include <studio/studio.h>

namespace {

// Widens a LONG to the APTR that NewMenu's user data field expects. It goes through SIPTR, so a
// negative ID keeps its sign and comes back as the same value when the strip is searched or a
// choice is returned.
APTR UserData(LONG value)
{
    return reinterpret_cast<APTR>(static_cast<SIPTR>(value));
}

// Each item's user data must be distinct and nonzero, because FindItem looks items up by this
// value and the titles and bar all carry 0.
constexpr LONG kAbout = 1;
constexpr LONG kAboutMui = 2;
constexpr LONG kMuiSettings = 3;
constexpr LONG kProgramSettings = 5;
constexpr LONG kDrumpad = 8;
constexpr LONG kPiano = 9;
constexpr LONG kMidiInfo = 10;

// No command keys: the menus have no shortcuts.
const NewMenu kMainMenu[] = {
    {NM_TITLE, "Project", nullptr, 0, 0, UserData(0)},
    {NM_ITEM, "About...", nullptr, 0, 0, UserData(kAbout)},
    {NM_ITEM, "About MUI...", nullptr, 0, 0, UserData(kAboutMui)},
    {NM_ITEM, NM_BARLABEL, nullptr, 0, 0, UserData(0)},
    {NM_ITEM, "Quit...", nullptr, 0, 0, UserData(MUIV_Application_ReturnID_Quit)},
    {NM_TITLE, "Instruments", nullptr, 0, 0, UserData(0)},
    {NM_ITEM, "Drumpad...", nullptr, 0, 0, UserData(kDrumpad)},
    {NM_ITEM, "Piano...", nullptr, 0, 0, UserData(kPiano)},
    {NM_TITLE, "Midi", nullptr, 0, 0, UserData(0)},
    {NM_ITEM, "Info...", nullptr, 0, 0, UserData(kMidiInfo)},
    {NM_TITLE, "Settings", nullptr, 0, 0, UserData(0)},
    {NM_ITEM, "MUI...", nullptr, 0, 0, UserData(kMuiSettings)},
    {NM_ITEM, "Program...", nullptr, 0, 0, UserData(kProgramSettings)},
    {NM_END, nullptr, nullptr, 0, 0, UserData(0)},
};

// Asks the built strip for the item whose user data equals userData. It returns what
// MUIM_FindUData returns, which is null when no item matches.
Object* FindItem(Studio& s, LONG userData)
{
    return reinterpret_cast<Object*>(DoMethod(s.MainMenu, MUIM_FindUData, userData));
}

// Uses MUIV_EveryTime, so every pick sets MUIA_Window_Open to TRUE again, including picks made
// while the window is already open.
void OpenWindowOnChoice(Object* item, Object* window)
{
    DoMethod(item, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, window, 3, MUIM_Set,
             MUIA_Window_Open, TRUE);
}

} // namespace

Object* MakeMainMenu()
{
    return MUI_MakeObject(MUIO_MenustripNM, kMainMenu, MUIO_MenustripNM_CommandKeyCheck);
}

// "Quit..." needs no notification: MUI hands its user data, the quit ID, to the loop.
void InstallMenuNotifications(Studio& s)
{
    // Every item is looked up first. The notifications below are attached to the objects found
    // here.
    Object* about = FindItem(s, kAbout);
    Object* aboutMui = FindItem(s, kAboutMui);
    Object* muiSettings = FindItem(s, kMuiSettings);
    Object* programSettings = FindItem(s, kProgramSettings);
    Object* drumpad = FindItem(s, kDrumpad);
    Object* piano = FindItem(s, kPiano);
    Object* midiInfo = FindItem(s, kMidiInfo);

    OpenWindowOnChoice(about, s.AboutWindow);
    // Passes the main window to MUI's about requester as its reference window.
    DoMethod(aboutMui, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, s.App, 2,
             MUIM_Application_AboutMUI, s.MainWindow);
    // Calls MUIM_Application_OpenConfigWindow with flags 0 and a null class, which opens the
    // general MUI settings rather than a class-specific page.
    DoMethod(muiSettings, MUIM_Notify, MUIA_Menuitem_Trigger, MUIV_EveryTime, s.App, 3,
             MUIM_Application_OpenConfigWindow, 0, nullptr);
    OpenWindowOnChoice(programSettings, s.SettingsWindow);
    OpenWindowOnChoice(drumpad, s.DrumpadWindow);
    OpenWindowOnChoice(piano, s.PianoWindow);
    OpenWindowOnChoice(midiInfo, s.MidiInfoWindow);
}
