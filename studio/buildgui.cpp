// BuildGuiAndRun: the studio from its memory pool to its last object, its input loop,
// and the way down again.
#include "harmorel.h"
#include "studio.h"

namespace {

// Pool puddles of this size are cleared on allocation (MEMF_CLEAR); requests larger than the
// threshold get their own block.
constexpr ULONG kAppPoolPuddle = 1000000;
constexpr ULONG kAppPoolThreshold = 500000;

// Called at most once per run, with the new application, before any notification is installed.
AppMadeHook g_appMadeHook = nullptr;
void* g_appMadeContext = nullptr;

void MakeWindows(Studio& s)
{
    s.MainWindow = MakeMainWindow(s);
    s.AboutWindow = MakeAboutWindow();
    s.DrumpadWindow = MakeDrumpadWindow(s);
    s.PianoWindow = MakePianoWindow(s);
    s.ExportWindow = MakeExportWindow(s);
    s.MidiInfoWindow = MakeMidiInfoWindow(s);
    s.SettingsWindow = MakeSettingsWindow(s);
    s.InfoWindow = MakeInfoWindow();
}

// The menus and the close requests come first; notifications whose partners are
// engine objects sit with their window's own.
void InstallNotifications(Studio& s)
{
    InstallMenuNotifications(s);
    InstallCloseRequests(s);
    InstallSettingsNotifications(s);
    InstallMidiModeNotifications(s);
    InstallLampNotification(s);
    InstallMainWindowNotifications(s);
    InstallPianoWindowNotifications(s);
    InstallExportWindowNotifications(s);
}

// Returns 0 where BuildGuiAndRun returns 1 on a normal end; DeletePrivateClasses skips classes
// that were never made.
LONG GiveUp(Studio& s)
{
    KPrintF("I can't create the app!\n");
    DeletePrivateClasses(s);
    DeletePool(s.AppPool);
    return 0;
}

} // namespace

void SetAppMadeHook(AppMadeHook hook, void* context)
{
    g_appMadeHook = hook;
    g_appMadeContext = context;
}

LONG BuildGuiAndRun()
{
    Studio s;
    s.AppPool = CreatePool(MEMF_CLEAR, kAppPoolPuddle, kAppPoolThreshold);
    if (s.AppPool == nullptr || !AllocUsbMidiDeviceTable(s.AppPool, s.UsbMidi)) {
        return GiveUp(s);
    }
    // Must run before CreateEngineObjects, whose MIDI inputs read each slot's cluster from this
    // table.
    ScanUsbMidiDevices(s.UsbMidi.product, s.UsbMidi.manufacturer, s.UsbMidi.vendor, s.UsbMidi.cls,
                       s.UsbMidi.cluster, &s.UsbMidi.count);
    CreatePrivateClasses(s);
    s.MainMenu = MakeMainMenu();
    // Engine objects come before the windows because the main window's root group takes them as
    // children.
    CreateEngineObjects(s);
    MakeWindows(s);
    s.App = MakeApp(s);
    if (s.App == nullptr) {
        return GiveUp(s);
    }
    if (g_appMadeHook != nullptr) {
        g_appMadeHook(s.App, g_appMadeContext);
    }
    InstallNotifications(s);
    WireEngineObjects(s);
    RunStartActions(s);

    RunMainLoop(s.App);

    SetAttrs(s.MainWindow, MUIA_Window_Open, FALSE, TAG_DONE);
    MUI_DisposeObject(s.App);
    // The custom classes go only after the application, and every object of theirs, has been
    // disposed.
    DeletePrivateClasses(s);
    DeletePool(s.AppPool);
    return 1;
}
