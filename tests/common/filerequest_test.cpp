// The file requester function: what it hands back after OK, Cancel and without a
// requester, and choices too long for its buffers.
#include <asl/asl.h>
#include <common/filerequest.h>
#include <cstring>
#include <exec/exec.h>
#include <gtest/gtest.h>
#include <muimaster/muitest.h>
#include <string>

namespace {

class FileRequestFunction : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Filled with 'p' and left without a NUL, so a call that writes no string to path_ cannot
        // pass as a correct one. drawer_ and file_ get the old choice that ExpectUnchanged checks.
        std::memset(path_, 'p', sizeof path_);
        std::strcpy(drawer_, "Work:Old");
        std::strcpy(file_, "old.wav");
    }
    void TearDown() override
    {
        MuiTestResetAnswers();
        ExecResetLibraries();
    }

    // As the track mixer asks: its remembered drawer and file both ways.
    LONG Ask()
    {
        // drawer_ and file_ are passed both as the starting choice and as the buffers that receive
        // the new one.
        return FileRequest("Add music file...", 0, "#?.(wav|aiff|mp3|ogg)", drawer_, path_, drawer_,
                           file_, file_);
    }

    void ExpectUnchanged()
    {
        EXPECT_STREQ(drawer_, "Work:Old");
        EXPECT_STREQ(file_, "old.wav");
    }

    char path_[200];
    char drawer_[FILEREQUEST_BUFFER_SIZE];
    char file_[FILEREQUEST_BUFFER_SIZE];
};

TEST_F(FileRequestFunction, ChosenFileJoinsDrawerAndName)
{
    struct Case {
        const char* answer;
        const char* path;
        const char* drawer;
        const char* file;
    };
    const Case cases[] = {
        {"Work:Music/song.ogg", "Work:Music/song.ogg", "Work:Music", "song.ogg"},
        {"Work:song.ogg", "Work:song.ogg", "Work:", "song.ogg"},
        {"song.ogg", "song.ogg", "", "song.ogg"},
        {"/home/user/a b.wav", "/home/user/a b.wav", "/home/user", "a b.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // The cases set how an answer splits: a drawer ending in ':' keeps it, the '/' before the
        // name is dropped, and a bare name leaves the drawer empty.
        MuiTestQueueAnswer("file", 1, c.answer);
        EXPECT_EQ(Ask(), FILEREQUEST_CHOSEN);
        EXPECT_STREQ(path_, c.path);
        EXPECT_STREQ(drawer_, c.drawer);
        EXPECT_STREQ(file_, c.file);
    }
    // The last requester shown is the fourth ask. It opened with what the third choice left
    // behind: an empty drawer and song.ogg.
    char shown[2048] = {};
    ASSERT_TRUE(MuiTestLastShown("file", shown, sizeof shown));
    for (const char* line :
         {"Title=Add music file...\n", "Positive=OK\n", "Negative=Cancel\n", "Drawer=\n",
          "File=song.ogg\n", "Pattern=#?.(wav|aiff|mp3|ogg)\n", "SaveMode=0\n"}) {
        EXPECT_NE(std::string(shown).find(line), std::string::npos) << line << " in:\n" << shown;
    }
}

TEST_F(FileRequestFunction, CancelAndNoRequesterKeepTheLastChoice)
{
    MuiTestQueueAnswer("file", 0, nullptr);
    EXPECT_EQ(Ask(), FILEREQUEST_CANCELLED);
    // Cancel writes "0" to path_, and a missing requester writes "-1" below. In both cases drawer
    // and file keep the old choice.
    EXPECT_STREQ(path_, "0");
    ExpectUnchanged();

    // An asl.library version the function refuses, so no requester is made.
    ExecSetLibraryVersion(AslName, 39);
    EXPECT_EQ(Ask(), FILEREQUEST_NO_REQUESTER);
    EXPECT_STREQ(path_, "-1");
    ExpectUnchanged();
    // This OpenLibrary adds the only open. A count of 1 means FileRequest left asl.library closed.
    EXPECT_EQ(OpenLibrary(AslName, 0)->lib_OpenCnt, 1) << "the library is closed again";
}

// A choice that does not fit is refused whole: no half path, no cut drawer.
TEST_F(FileRequestFunction, ChoicesTooLongAreRefused)
{
    // "Work:" plus 135 bytes makes 140. A '/' and 8 name bytes give 149 bytes, which is accepted;
    // one more name byte below makes 150, which is refused.
    const std::string drawer140 = "Work:" + std::string(135, 'd');
    const std::string fits = drawer140 + "/" + std::string(8, 'f'); // 149 bytes
    MuiTestQueueAnswer("file", 1, fits.c_str());
    ASSERT_EQ(Ask(), FILEREQUEST_CHOSEN);
    EXPECT_EQ(std::string(path_), fits);
    // Puts back the old drawer, file and filled path_ that the accepted choice overwrote, so the
    // refusals are checked against them.
    SetUp();

    for (const std::string& answer :
         {drawer140 + "/" + std::string(9, 'f'),             // joined: 150 bytes
          "Work:" + std::string(200, 'd') + "/song.wav",     // the drawer alone
          "Work:Music/" + std::string(160, 'f') + ".wav"}) { // the name alone
        SCOPED_TRACE(answer.size());
        MuiTestQueueAnswer("file", 1, answer.c_str());
        EXPECT_EQ(Ask(), FILEREQUEST_TOO_LONG);
        // A refusal empties path_ rather than leaving part of the answer in it.
        EXPECT_STREQ(path_, "");
        ExpectUnchanged();
    }
}

} // namespace
