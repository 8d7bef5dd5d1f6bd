// The main window: toolbar, the 20 track rows, the gauge and the transport.
#include "windowparts.h"

#include <classes/fxforge/fxforge.h>
#include <mcc/lamp.h>
#include <studio/studio.h>
#include <studio/taglist.h>

namespace {

// The share of the screen the main window opens on, in each direction, until the
// user gives it a size of their own.
constexpr LONG kMainWindowScreenShare = 60;

Object* PictureButton(CONST_STRPTR image, CONST_STRPTR help)
{
    return MUI_NewObject(MUIC_Dtpic, MUIA_InputMode, MUIV_InputMode_RelVerify,
                         MUIA_Area_Value80423247, TRUE, MUIA_Dtpic_Name, image, MUIA_ShortHelp,
                         help, TAG_DONE);
}

// The grid is kept centred by a spacer on each side.
Object* Toolbar(Studio& s)
{
    s.AddButton = PictureButton("toolbar/folder-sound.png", "Open");
    s.SaveButton = PictureButton("toolbar/document-save-as-3.png", "Save");
    s.ExportButton = PictureButton("toolbar/document-save-as.png", "Export");
    Object* grid =
        MUI_NewObject(MUIC_Group, MUIA_Group_Columns, 3, MUIA_Background, MUII_GroupBack,
                      MUIA_Frame, MUIV_Frame_Group, Child, s.AddButton, Child, s.SaveButton, Child,
                      s.ExportButton, Child, CenteredLabel("Add"), Child, CenteredLabel("Save"),
                      Child, CenteredLabel("Export"), TAG_DONE);
    return MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, Spacer(), Child, grid, Child,
                         Spacer(), TAG_DONE);
}

// The whole toggle group is one button: the square keeps its size, the lamp shows it.
Object* TrackRow(Studio& s, int i)
{
    s.TrackLamp[i] = MUI_NewObject(MUIC_Lamp, TAG_DONE);
    s.TrackToggle[i] = MUI_NewObject(
        MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Background, MUII_ButtonBack, MUIA_Frame,
        MUIV_Frame_Button, MUIA_InputMode, MUIV_InputMode_Toggle, Child,
        MUI_NewObject(MUIC_Rectangle, MUIA_FixHeight, 20, MUIA_FixWidth, 20, TAG_DONE), Child,
        s.TrackLamp[i], TAG_DONE);
    s.TrackVolume[i] = MUI_NewObject(MUIC_Numericbutton, MUIA_Numeric_Value, 100, TAG_DONE);
    Object* controls =
        MUI_NewObject(MUIC_Group, Child, s.TrackToggle[i], Child, s.TrackVolume[i], TAG_DONE);
    // The halves in which a stereo clip draws its two channels.
    Object* channels =
        MUI_NewObject(MUIC_Group, Child, Label("L", 0), Child, Label("R", 0), TAG_DONE);
    // The spacer takes the width the clips leave, so they stand flush left.
    s.TrackLane[i] =
        MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_HorizSpacing, 0, TAG_DONE);
    Object* laneFrame = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Background,
                                      MUII_GroupBack, MUIA_Frame, MUIV_Frame_Group, Child,
                                      s.TrackLane[i], Child, Spacer(), TAG_DONE);
    return MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, controls, Child, channels,
                         Child, laneFrame, TAG_DONE);
}

// The rows share the height through the balances between them; the window's border
// scrollers move the whole area.
Object* TrackArea(Studio& s)
{
    TagList rows;
    rows.Add(MUIA_Group_Value8042C008, 0)
        .Add(MUIA_Group_Value8042CC64, 0)
        .Add(MUIA_Background, MUII_GroupBack)
        .Add(MUIA_Frame, MUIV_Frame_Group);
    for (int i = 0; i < kTrackCount; ++i) {
        if (i > 0) {
            rows.Add(Child, MUI_NewObject(MUIC_Balance, TAG_DONE));
        }
        rows.Add(Child, TrackRow(s, i));
    }
    Object* tracks = MUI_NewObjectA(MUIC_Virtgroup, rows.Done());
    return MUI_NewObject(MUIC_Scrollgroup, MUIA_Scrollgroup_UseWinBorder, TRUE,
                         MUIA_Scrollgroup_Contents, tracks, TAG_DONE);
}

Object* GaugeGroup(Studio& s)
{
    s.ProgressGauge =
        MUI_NewObject(MUIC_Gauge, MUIA_FixHeight, 15, MUIA_Gauge_Horiz, TRUE, TAG_DONE);
    return MUI_NewObject(MUIC_Group, MUIA_Background, MUII_GroupBack, MUIA_Frame, MUIV_Frame_Group,
                         Child, s.ProgressGauge, TAG_DONE);
}

// A transport button is a whole group that acts as one button.
Object* TransportButton(Object* top, CONST_STRPTR image, CONST_STRPTR help, CONST_STRPTR label)
{
    return MUI_NewObject(
        MUIC_Group, MUIA_Background, MUII_ButtonBack, MUIA_Frame, MUIV_Frame_Button, MUIA_InputMode,
        MUIV_InputMode_RelVerify, MUIA_Area_Value80423247, TRUE, Child, top, Child,
        MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, image, MUIA_ShortHelp, help, TAG_DONE), Child,
        CenteredLabel(label), TAG_DONE);
}

Object* Transport(Studio& s)
{
    s.PlayLamp = MUI_NewObject(MUIC_Lamp, MUIA_Lamp_Type, MUIV_Lamp_Type_Transport, TAG_DONE);
    s.RecLamp = MUI_NewObject(MUIC_Lamp, MUIA_Lamp_Type, MUIV_Lamp_Type_Transport, TAG_DONE);
    s.PlayButton =
        TransportButton(s.PlayLamp, "toolbar/media-playback-start-7.png", "Play", "Play");
    s.StopButton = TransportButton(Spacer(), "toolbar/media-playback-stop-7.png", "Stop", "Stop");
    s.RecButton = TransportButton(s.RecLamp, "toolbar/media-record.png", "Record", "Rec");
    Object* buttons =
        MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_SameHeight, TRUE, Child,
                      s.PlayButton, Child, s.StopButton, Child, s.RecButton, TAG_DONE);
    return MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, Child, Spacer(), Child, buttons, Child,
                         Spacer(), TAG_DONE);
}

} // namespace

Object* MakeMainWindow(Studio& s)
{
    TagList root;
    root.Add(MUIA_Background, MUII_GroupBack).Add(MUIA_Frame, MUIV_Frame_Group);
    AddEngineObjects(s, root);
    root.Add(Child, Toolbar(s))
        .Add(Child, TrackArea(s))
        .Add(Child, GaugeGroup(s))
        .Add(Child, Transport(s));
    Object* rootGroup = MUI_NewObjectA(MUIC_Group, root.Done());
    return MUI_NewObject(
        MUIC_Window, MUIA_Window_Title, "Harmorel", MUIA_Window_Menustrip, s.MainMenu,
        MUIA_Window_ID, MAKE_ID('H', 'R', 'L', '1'), MUIA_Window_SizeGadget, TRUE,
        MUIA_Window_AppWindow, TRUE, MUIA_Window_DragBar, TRUE, MUIA_Window_DepthGadget, TRUE,
        MUIA_Window_CloseGadget, TRUE,
        // Its objects alone ask for too little: the lanes want the width for clips.
        MUIA_Window_Width, MUIV_Window_Width_Screen(kMainWindowScreenShare), MUIA_Window_Height,
        MUIV_Window_Height_Screen(kMainWindowScreenShare), MUIA_Window_UseBottomBorderScroller,
        TRUE, MUIA_Window_UseRightBorderScroller, TRUE, MUIA_Window_RootObject, rootGroup,
        TAG_DONE);
}

// A transport button lights its lamp before the track mixer hears of the click: the
// mixer switches the lamps off again when it refuses to play.
void InstallMainWindowNotifications(Studio& s)
{
    DoMethod(s.PlayButton, MUIM_Notify, MUIA_Pressed, FALSE, s.PlayLamp, 3, MUIM_Set,
             MUIA_Lamp_PlayLight, MUIV_Lamp_Light);
    DoMethod(s.StopButton, MUIM_Notify, MUIA_Pressed, FALSE, s.PlayLamp, 3, MUIM_Set,
             MUIA_Lamp_State, 0);
    DoMethod(s.StopButton, MUIM_Notify, MUIA_Pressed, FALSE, s.RecLamp, 3, MUIM_Set,
             MUIA_Lamp_State, 0);
    DoMethod(s.RecButton, MUIM_Notify, MUIA_Pressed, FALSE, s.RecLamp, 3, MUIM_Set,
             MUIA_Lamp_RecordLight, MUIV_Lamp_Light);
    for (int i = 0; i < kTrackCount; ++i) {
        DoMethod(s.TrackToggle[i], MUIM_Notify, MUIA_Selected, TRUE, s.TrackLamp[i], 3, MUIM_Set,
                 MUIA_Lamp_State, 1);
        DoMethod(s.TrackToggle[i], MUIM_Notify, MUIA_Selected, FALSE, s.TrackLamp[i], 3, MUIM_Set,
                 MUIA_Lamp_State, 0);
        DoMethod(s.TrackToggle[i], MUIM_Notify, MUIA_Selected, MUIV_EveryTime, s.TrackMixer, 3,
                 MUIM_Set, MUIA_Fxforge_TrackSelected0 + i, MUIV_TriggerValue);
    }
    for (int i = 0; i < kTrackCount; ++i) {
        DoMethod(s.TrackVolume[i], MUIM_Notify, MUIA_Numeric_Value, MUIV_EveryTime, s.TrackMixer, 3,
                 MUIM_Set, MUIA_Fxforge_TrackVolume0 + i, MUIV_TriggerValue);
    }
    DoMethod(s.AddButton, MUIM_Notify, MUIA_Pressed, FALSE, s.TrackMixer, 1, MUIM_Fxforge_AddFile);
    DoMethod(s.SaveButton, MUIM_Notify, MUIA_Pressed, FALSE, s.TrackMixer, 3, MUIM_Set,
             MUIA_Fxforge_SaveWindowOpen, TRUE);
    DoMethod(s.ExportButton, MUIM_Notify, MUIA_Pressed, FALSE, s.ExportWindow, 3, MUIM_Set,
             MUIA_Window_Open, TRUE);
    DoMethod(s.PlayButton, MUIM_Notify, MUIA_Pressed, FALSE, s.TrackMixer, 1, MUIM_Fxforge_Play);
    DoMethod(s.StopButton, MUIM_Notify, MUIA_Pressed, FALSE, s.TrackMixer, 1, MUIM_Fxforge_Stop);
    DoMethod(s.RecButton, MUIM_Notify, MUIA_Pressed, FALSE, s.TrackMixer, 1, MUIM_Fxforge_Record);
}
