// Gauge.mui painted at once while the main task is busy; Dtpic.mui's picture from
// the current directory, and a picture that is a button.
#include "gadget_window.h"

#include <QImage>
#include <filesystem>
#include <fstream>
#include <support/temp_folder.h>
#include <unistd.h>

namespace {

using GaugeAndPicture = GadgetWindow;

TEST_F(GaugeAndPicture, GaugeSetDuringBusyWorkIsPaintedAtOnce)
{
    Object* gauge =
        MUI_NewObject(MUIC_Gauge, MUIA_Gauge_Horiz, TRUE, MUIA_FixHeight, 15, MUIA_Gauge_Max, 100,
                      MUIA_Gauge_InfoText, "Process sound...", TAG_DONE);
    ASSERT_TRUE(Open({gauge}));
    // MUIA_FixHeight fixes the whole gauge's height, so _height is exactly 15.
    EXPECT_EQ(_height(gauge), 15);
    // Three quarters across and one pixel below the top of the inner area: the bar covers this
    // point only once the value nears 75 of 100.
    const QPoint probe(_mleft(gauge) + _mwidth(gauge) * 3 / 4, _mtop(gauge) + 1);
    // The colour an unfilled gauge shows at the probe, before any value is set.
    const QColor empty = Shown(window).pixelColor(probe);

    // The main task does not come back to its loop between these sets.
    for (LONG step = 0; step <= 100; step += 10) {
        // Eleven sets, 0, 10 up to 100, with no Process between them; the last fills the bar.
        SetAttrs(gauge, MUIA_Gauge_Current, step, TAG_DONE);
    }
    const QImage shown = Shown(window);
    ASSERT_FALSE(shown.isNull());
    // Saved into the output folder for a person to look at.
    shown.save(QString::fromStdString(OutputPath("gauge_busy.png")));
    EXPECT_NE(shown.pixelColor(probe), empty) << "the bar reached the probe without an event loop";
    EXPECT_EQ(TextOf(gauge), "Process sound...");
}

TEST_F(GaugeAndPicture, GaugeInfoTextShowsTheCurrentValue)
{
    // %ld takes the current value and %% gives one percent sign, so 42 becomes "42 % done".
    Object* gauge = MUI_NewObject(MUIC_Gauge, MUIA_Gauge_InfoText, "%ld %% done", TAG_DONE);
    ASSERT_NE(gauge, nullptr);
    SetAttrs(gauge, MUIA_Gauge_Current, 42, TAG_DONE);
    char text[64] = {};
    // No window is opened; the text is asked of the object alone.
    DoMethod(gauge, MUIM_GetText, text, sizeof(text));
    EXPECT_STREQ(text, "42 % done");
    MUI_DisposeObject(gauge);
}

class PictureInCurrentDirectory : public GadgetWindow {
protected:
    // The picture is written into a temporary folder and the current directory moves there, so
    // relative MUIA_Dtpic_Name values resolve inside it.
    void SetUp() override
    {
        m_old = std::filesystem::current_path();
        m_folder = m_temp.Path();
        std::filesystem::create_directories(m_folder / "toolbar");
        QImage image(24, 16, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QString::fromStdString((m_folder / "toolbar/red.png").string())));
        std::filesystem::current_path(m_folder);
    }

    void TearDown() override
    {
        // The application is disposed before the old current directory is restored.
        GadgetWindow::TearDown();
        std::filesystem::current_path(m_old);
    }

private:
    std::filesystem::path m_old;
    testsupport::TempFolder m_temp;
    std::filesystem::path m_folder;
};

TEST_F(PictureInCurrentDirectory, PictureIsAButtonWithInputMode)
{
    Object* button = MUI_NewObject(MUIC_Dtpic, MUIA_InputMode, MUIV_InputMode_RelVerify,
                                   MUIA_Dtpic_Name, "toolbar/red.png", TAG_DONE);
    Object* missing = MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, "toolbar/none.png", TAG_DONE);
    ASSERT_TRUE(Open({button, missing}));
    // The inner size equals the 24 by 16 picture written in SetUp.
    EXPECT_EQ(_mwidth(button), 24);
    EXPECT_EQ(_mheight(button), 16);
    const QImage shown = Shown(window);
    // The centre pixel of the picture must show the red fill.
    EXPECT_EQ(shown.pixelColor(_mleft(button) + 12, _mtop(button) + 8), QColor(Qt::red));
    Watch(button, MUIA_Pressed);
    ASSERT_TRUE(MuiTestClick(button));
    Process();
    // One click reports a press, TRUE, then a release, FALSE, in that order.
    ASSERT_EQ(Seen().size(), 2U);
    EXPECT_EQ(Seen()[0], static_cast<IPTR>(TRUE));
    EXPECT_EQ(Seen()[1], static_cast<IPTR>(FALSE));
}

TEST_F(PictureInCurrentDirectory, BrokenPictureShowsNothing)
{
    {
        // Three broken files are made: text under a png name, the first half of the valid picture,
        // and an empty file.
        std::ofstream("toolbar/text.png") << "not a picture at all";
        std::ifstream whole("toolbar/red.png", std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(whole)),
                          std::istreambuf_iterator<char>());
        std::ofstream("toolbar/cut.png", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        std::ofstream("toolbar/empty.png");
    }
    // Besides the broken files the list tries a folder, a path through a missing folder, and an
    // empty name.
    for (CONST_STRPTR name : {"toolbar/text.png", "toolbar/cut.png", "toolbar/empty.png", "toolbar",
                              "toolbar/none/deeper.png", ""}) {
        Object* picture = MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, name, TAG_DONE);
        // The text object beside the picture names the file under test in the window.
        ASSERT_TRUE(Open({picture, MUI_NewObject(MUIC_Text, MUIA_Text_Contents, name, TAG_DONE)}))
            << name;
        // A picture that cannot be loaded takes no width.
        EXPECT_EQ(_mwidth(picture), 0) << name;
        // Loading the good picture and then the failing name again checks that the window can
        // still be shown after that change.
        SetAttrs(picture, MUIA_Dtpic_Name, "toolbar/red.png", TAG_DONE);
        SetAttrs(picture, MUIA_Dtpic_Name, name, TAG_DONE);
        Process();
        EXPECT_FALSE(Shown(window).isNull()) << name;
        // Each name gets its own application; app is reset so the fixture's TearDown does not
        // dispose it a second time.
        GadgetWindow::TearDown();
        app = nullptr;
    }
}

} // namespace
