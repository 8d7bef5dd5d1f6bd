// Popasl.mui puts the requested path into its string; MUI_Request answers the
// chosen button and shows its text.
#include "gadget_window.h"

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <asl/asl.h>
#include <csignal>
#include <unistd.h>

namespace {

// The fixture puts a string and a pop-file button into a Popasl, opens it in a window and watches
// the string's contents. Each test can then click the button and see what the requester committed
// to the string.
class Popasl : public GadgetWindow {
protected:
    void SetUp() override
    {
        // The starting text is a relative path with a space in it. The cancel test expects exactly
        // this text back.
        string =
            MUI_NewObject(MUIC_String, MUIA_String_Contents, "Sounds/Default/Fx 03.wav", MUIA_Frame,
                          MUIV_Frame_String, MUIA_Background, MUII_StringBack, TAG_DONE);
        button = MUI_MakeObject(MUIO_PopButton, MUII_PopFile);
        // The initial drawer is empty, so the first test expects the requester to show a "Drawer="
        // line with nothing after it.
        popasl =
            MUI_NewObject(MUIC_Popasl, ASLFR_TitleText, "Open drum 1 sound", ASLFR_InitialDrawer,
                          "", ASLFR_InitialPattern, "#?.(wav|aiff|mp3|ogg)", ASLFR_DoPatterns, TRUE,
                          MUIA_Popstring_String, string, MUIA_Popstring_Button, button, TAG_DONE);
        // A fatal failure here ends SetUp, and gtest then skips the test body.
        ASSERT_TRUE(Open({popasl}));
        Watch(string, MUIA_String_Contents);
    }

    // The buffer starts zero-filled, so the result is an empty string if MuiTestLastShown writes
    // nothing. Its return value is ignored here.
    std::string LastShown()
    {
        char text[2048] = {};
        MuiTestLastShown("file", text, sizeof(text));
        return text;
    }

    Object* string = nullptr;
    Object* button = nullptr;
    Object* popasl = nullptr;
};

TEST_F(Popasl, ChosenPathBecomesTheStringsContents)
{
    // Queues answer 1 and a path for the next "file" request, so the click needs no user. The
    // space in the path checks that the path is kept whole.
    MuiTestQueueAnswer("file", 1, "/home/user/Music/kick drum.wav");
    ASSERT_TRUE(MuiTestClick(button));
    Process();
    EXPECT_EQ(TextOf(string), "/home/user/Music/kick drum.wav");
    // Exactly one notification: the chosen path was set once, and Seen holds that string.
    ASSERT_EQ(Seen().size(), 1U);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(Seen()[0]), "/home/user/Music/kick drum.wav");
    const std::string shown = LastShown();
    // Each line is searched for anywhere in the shown text, so their order is not checked. The
    // Filter line expects the pattern "#?.(wav|aiff|mp3|ogg)" to be shown as the space-separated
    // globs "*.wav *.aiff *.mp3 *.ogg".
    for (const char* line :
         {"Title=Open drum 1 sound\n", "Drawer=\n", "Pattern=#?.(wav|aiff|mp3|ogg)\n",
          "Filter=*.wav *.aiff *.mp3 *.ogg\n", "DoPatterns=1", "SaveMode=0"}) {
        EXPECT_NE(shown.find(line), std::string::npos) << "requester shows " << line;
    }
}

TEST_F(Popasl, CancelLeavesTheStringAndAFileHereHasNoDrawer)
{
    // Answer 0 with no path is a cancel. The string keeps its text and nothing notifies, yet the
    // requester still counts as shown once.
    MuiTestQueueAnswer("file", 0, nullptr);
    ASSERT_TRUE(MuiTestClick(button));
    Process();
    EXPECT_EQ(TextOf(string), "Sounds/Default/Fx 03.wav");
    EXPECT_TRUE(Seen().empty());
    EXPECT_EQ(MuiTestShownCount("file"), 1U);

    // A bare file name with no directory part is expected to become the contents unchanged. Seen
    // reaches only 1 because the cancel added nothing.
    MuiTestQueueAnswer("file", 1, "snare.wav");
    ASSERT_TRUE(MuiTestClick(button));
    Process();
    EXPECT_EQ(TextOf(string), "snare.wav");
    EXPECT_EQ(Seen().size(), 1U);
}

// With no fixture, a Popasl whose string is null must fail to be created and give nullptr.
TEST(PopaslMembers, MissingStringFailsTheWhole)
{
    Object* button = MUI_MakeObject(MUIO_PopButton, MUII_PopFile);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(MUI_NewObject(MUIC_Popasl, MUIA_Popstring_String, nullptr, MUIA_Popstring_Button,
                            button, TAG_DONE),
              nullptr);
}

using Request = GadgetWindow;

TEST_F(Request, AnsweredByATestWithItsTextReadBack)
{
    // A rectangle is the only content; it is there just so a window is open for the request.
    ASSERT_TRUE(Open({MUI_NewObject(MUIC_Rectangle, TAG_DONE)}));
    // MUI_Request is expected to return the queued 2 unchanged. The shown text is the printf-style
    // format filled in, so "Track %d is %s!" with 3 and "empty" gives "Track 3 is empty!".
    MuiTestQueueAnswer("request", 2, nullptr);
    EXPECT_EQ(MUI_Request(app, window, 0, nullptr, "Yes|Maybe|No", "Track %d is %s!", 3, "empty"),
              2);
    EXPECT_EQ(MuiTestShownCount("request"), 1U);
    char text[256] = {};
    ASSERT_TRUE(MuiTestLastShown("request", text, sizeof(text)));
    EXPECT_STREQ(text, "Track 3 is empty!");
}

// A request that nobody queued an answer for ends the test at once, naming it, where it
// would wait for a user until the test's time limit (an alarm ends it if so).
TEST_F(Request, OneNobodyAnswersEndsTheTestAtOnceNamingIt)
{
    // The threadsafe style re-runs the test binary for the death test instead of forking the
    // running process with its threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(Open({MUI_NewObject(MUIC_Rectangle, TAG_DONE)}));
    // In the child, alarm(30) ends a request that blocks with SIGALRM, which fails the SIGABRT
    // expectation instead of hanging. The regex expects the filled-in text followed by both button
    // labels.
    EXPECT_EXIT(
        {
            alarm(30);
            MUI_Request(app, window, 0, "Question", "*Yes|No", "Track %d is %s!", 3, "empty");
        },
        ::testing::KilledBySignal(SIGABRT), "no answer was queued.*Track 3 is empty!.*Yes.No");
}

// With the box really shown, the expected results are 1 for the first button, 2 for the second,
// and 0 for the last, rightmost one.
TEST_F(Request, TheRightmostButtonAnswersZero)
{
    ASSERT_TRUE(Open({MUI_NewObject(MUIC_Rectangle, TAG_DONE)}));
    struct Case {
        const char* button;
        LONG expected;
    };
    for (const Case& c : {Case{"Yes", 1}, Case{"Maybe", 2}, Case{"No", 0}}) {
        // Clicks the button once the box is up; a box that stays up fails the test
        // instead of hanging it.
        QString pressed;
        // Counts timer rounds in which the box is up but the wanted button was not clicked. At 10
        // ms per round, 500 rounds is about five seconds.
        int ticks = 0;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, [&] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (dialog == nullptr) {
                return;
            }
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                // Only the first matching button is clicked; rounds that arrive while the box
                // closes click nothing more.
                if (pressed.isEmpty() && button->text() == QLatin1String(c.button)) {
                    pressed = button->text();
                    button->click();
                    return;
                }
            }
            if (++ticks > 500) {
                ADD_FAILURE() << "the box stayed up";
                dialog->close();
            }
        });
        user.start(10);
        // No answer value is queued, so the result can only come from the button the timer clicks.
        MuiTestQueueUser("request");
        EXPECT_EQ(MUI_Request(app, window, 0, "Question", "*Yes|Maybe|No", "Keep it?"), c.expected)
            << c.button;
        // This also checks that the timer clicked the wanted label, so a right result from a wrong
        // button still fails.
        EXPECT_EQ(pressed.toStdString(), c.button);
    }
}

} // namespace
