// One window with every gadget, lamp and keyboard, saved as a picture so that a
// person can review the look.
#include "gadget_window.h"

#include <QImage>
#include <asl/asl.h>
#include <filesystem>
#include <mcc/lamp.h>
#include <mcc/piano.h>
#include <support/temp_folder.h>
#include <unistd.h>

namespace {

class Look : public GadgetWindow {
protected:
    // Draws a 32 by 32 blue square with a white cross through its centre and saves it in a
    // temporary folder, for the pictures in the window.
    void SetUp() override
    {
        m_picture = m_temp / "look.png";
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(QColor(0x30, 0x80, 0xC0));
        // Indexes 8 to 23 on row and column 16 give two crossing arms of 16 pixels each.
        for (int i = 8; i < 24; ++i) {
            image.setPixelColor(i, 16, Qt::white);
            image.setPixelColor(16, i, Qt::white);
        }
        ASSERT_TRUE(image.save(QString::fromStdString(m_picture.string())));
    }

    testsupport::TempFolder m_temp;
    std::filesystem::path m_picture;
};

TEST_F(Look, EveryGadgetInOneWindow)
{
    static CONST_STRPTR formats[] = {"Mp3", "Ogg", nullptr};
    static CONST_STRPTR qualities[] = {"high", "medium", "low", nullptr};
    const std::string picture = m_picture.string();

    // Two columns fill row by row, so the two labels stand as a header over the two cycles.
    Object* choices = MUI_NewObject(
        MUIC_Group, MUIA_Group_Columns, 2, MUIA_Frame, MUIV_Frame_Group, MUIA_Background,
        MUII_GroupBack, Child, MUI_MakeObject(MUIO_Label, "Format", MUIO_Label_Centered), Child,
        MUI_MakeObject(MUIO_Label, "Quality", MUIO_Label_Centered), Child,
        MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, formats, TAG_DONE), Child,
        MUI_NewObject(MUIC_Cycle, MUIA_Cycle_Entries, qualities, MUIA_Cycle_Active, 1, TAG_DONE),
        TAG_DONE);
    // A file requester pop-up: a framed string gadget with a default path, and a pop-file button
    // beside it.
    Object* path = MUI_NewObject(
        MUIC_Popasl, ASLFR_TitleText, "Open Piano sound", ASLFR_InitialDrawer, "",
        MUIA_Popstring_String,
        MUI_NewObject(MUIC_String, MUIA_String_Contents, "Sounds/Default/Fx 03.wav", MUIA_Frame,
                      MUIV_Frame_String, MUIA_Background, MUII_StringBack, TAG_DONE),
        MUIA_Popstring_Button, MUI_MakeObject(MUIO_PopButton, MUII_PopFile), TAG_DONE);
    // Two columns pair each label with its gadget: Sound with the path, Segment with a numeric
    // limited to 10 to 120, Master volume with a slider at 100, Product with a framed text.
    Object* numbers = MUI_NewObject(
        MUIC_Group, MUIA_Group_Columns, 2, MUIA_Frame, MUIV_Frame_Group, MUIA_Background,
        MUII_GroupBack, Child, MUI_MakeObject(MUIO_Label, "Sound", 0), Child, path, Child,
        MUI_MakeObject(MUIO_Label, "Segment", 0), Child,
        MUI_NewObject(MUIC_Numericbutton, MUIA_Numeric_Min, 10, MUIA_Numeric_Max, 120, TAG_DONE),
        Child, MUI_MakeObject(MUIO_Label, "Master volume", 0), Child,
        MUI_NewObject(MUIC_Slider, MUIA_Slider_Horiz, TRUE, MUIA_Numeric_Value, 100, TAG_DONE),
        Child, MUI_MakeObject(MUIO_Label, "Product", 0), Child,
        MUI_NewObject(MUIC_Text, MUIA_Background, MUII_TextBack, MUIA_Frame, MUIV_Frame_Text,
                      MUIA_Text_Contents, "USB MIDI keyboard", TAG_DONE),
        TAG_DONE);
    // A maximum of 71 with 40 current fills a little over half, with the info text over it.
    Object* gauge =
        MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_FixHeight, 15, MUIA_Gauge_Max, 71,
                      MUIA_Gauge_Current, 40, MUIA_Gauge_InfoText, "Process sound...", TAG_DONE);
    // A second gauge without info text, framed and backed like a text field, filled to three
    // quarters.
    Object* plainGauge = MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_FixHeight, 20,
                                       MUIA_Gauge_Max, 100, MUIA_Gauge_Current, 75, MUIA_Background,
                                       MUII_TextBack, MUIA_Frame, MUIV_Frame_Text, TAG_DONE);
    Object* playLamp = MUI_NewObject(MUIC_Lamp, MUIA_Lamp_Type, MUIV_Lamp_Type_Transport, TAG_DONE);
    Object* recLamp = MUI_NewObject(MUIC_Lamp, MUIA_Lamp_Type, MUIV_Lamp_Type_Transport, TAG_DONE);
    // Each transport button is a RelVerify group stacking the given top object, the picture with
    // the label as short help, and a centred label; picture is captured by reference, so its c_str
    // stays valid while the buttons are made.
    auto transportButton = [&](Object* top, CONST_STRPTR label) {
        return MUI_NewObject(
            MUIC_Group, MUIA_Background, MUII_ButtonBack, MUIA_Frame, MUIV_Frame_Button,
            MUIA_InputMode, MUIV_InputMode_RelVerify, Child, top, Child,
            MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, picture.c_str(), MUIA_ShortHelp, label,
                          TAG_DONE),
            Child, MUI_MakeObject(MUIO_Label, label, MUIO_Label_Centered), TAG_DONE);
    };
    // SameHeight keeps the three buttons equal although Stop's top is an empty group, not a lamp.
    Object* transport = MUI_NewObject(MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Group_SameHeight,
                                      TRUE, Child, transportButton(playLamp, "Play"), Child,
                                      transportButton(MUI_NewObject(MUIC_Group, TAG_DONE), "Stop"),
                                      Child, transportButton(recLamp, "Rec"), TAG_DONE);
    // Kept apart so its state can be set once the window is open.
    Object* trackLampOn = MUI_NewObject(MUIC_Lamp, TAG_DONE);
    Object* tracks = MUI_NewObject(
        MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Frame, MUIV_Frame_Group, MUIA_Background,
        MUII_GroupBack, MUIA_FrameTitle, "Tracks", Child, MUI_NewObject(MUIC_Lamp, TAG_DONE), Child,
        trackLampOn, Child,
        MUI_NewObject(MUIC_Dtpic, MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_Dtpic_Name,
                      picture.c_str(), TAG_DONE),
        Child, MUI_MakeObject(MUIO_Label, "Track 1", 0), Child,
        MUI_NewObject(MUIC_Numericbutton, MUIA_Numeric_Max, 100, MUIA_Numeric_Value, 100, TAG_DONE),
        TAG_DONE);
    // Three buttons in a framed horizontal group.
    Object* buttons = MUI_NewObject(
        MUIC_Group, MUIA_Group_Horiz, TRUE, MUIA_Frame, MUIV_Frame_Group, MUIA_Background,
        MUII_GroupBack, Child, MUI_MakeObject(MUIO_Button, "Save"), Child,
        MUI_MakeObject(MUIO_Button, "Use"), Child, MUI_MakeObject(MUIO_Button, "Chanel"), TAG_DONE);
    // A six-octave keyboard inside its own framed group.
    Object* piano = MUI_NewObject(MUIC_Piano, MUIA_Piano_Octaves, 6, TAG_DONE);
    Object* keyboard = MUI_NewObject(MUIC_Group, MUIA_Frame, MUIV_Frame_Group, MUIA_Background,
                                     MUII_GroupBack, Child, piano, TAG_DONE);
    Object* info = MUI_NewObject(MUIC_Text, MUIA_Text_Contents,
                                 "The piano keyboard\nand the drums have to be loaded.\nThis "
                                 "takes a little moment ...",
                                 TAG_DONE);
    ASSERT_TRUE(
        Open({choices, numbers, gauge, plainGauge, tracks, transport, buttons, keyboard, info}));
    // The states change after Open so that the open window draws them.
    SetAttrs(trackLampOn, MUIA_Lamp_State, 1, TAG_DONE);
    // Each transport lamp has one light switched on, play on the first and record on the second.
    DoMethod(playLamp, MUIM_Set, MUIA_Lamp_PlayLight, MUIV_Lamp_Light);
    DoMethod(recLamp, MUIM_Set, MUIA_Lamp_RecordLight, MUIV_Lamp_Light);
    // Keys 64 and 61 are shown pressed, each with value 1.
    DoMethod(piano, MUIM_Piano_Key, 64, 1);
    DoMethod(piano, MUIM_Piano_Key, 61, 1);
    // One pass of the event loop lets the window draw these changes before the picture is saved.
    Process();
    const std::string file = OutputPath("gadgets_look.png");
    // On failure the message gives the path the picture should have been saved to.
    ASSERT_TRUE(MuiTestSaveWindowPng(window, file.c_str())) << file;
}

} // namespace
