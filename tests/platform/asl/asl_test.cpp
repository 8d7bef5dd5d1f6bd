// The file requester: answered with a path or a cancel, unavailable, and shown as a
// dialog that works off screen.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <asl/asl.h>
#include <cstdio>
#include <dos/dos.h>
#include <exec/exec.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <muimaster/muitest.h>
#include <string>
#include <support/temp_folder.h>
#include <unistd.h>

namespace {

class FileRequest : public ::testing::Test {
protected:
    void TearDown() override
    {
        FreeAslRequest(request);
        MuiTestResetAnswers();
        ExecResetLibraries();
    }

    // The requester as the system makes it.
    APTR Alloc(CONST_STRPTR drawer = "", CONST_STRPTR file = "")
    {
        return AllocAslRequestTags(ASL_FileRequest, ASLFR_TitleText, "Export music as...",
                                   ASLFR_PositiveText, "OK", ASLFR_NegativeText, "Cancel",
                                   ASLFR_InitialFile, file, ASLFR_InitialDrawer, drawer,
                                   ASLFR_DoSaveMode, 1, ASLFR_DoPatterns, TRUE,
                                   ASLFR_InitialPattern, "#?.(ogg|mp3)", TAG_DONE);
    }

    static FileRequester* Fr(APTR request) { return static_cast<FileRequester*>(request); }

    APTR request = nullptr;
};

TEST_F(FileRequest, AnsweredWithAPathGivesDrawerAndFile)
{
    struct Case {
        const char* path;
        const char* drawer;
        const char* file;
    };
    const Case cases[] = {
        {"/home/user/Music/song one.mp3", "/home/user/Music", "song one.mp3"},
        {"song.ogg", "", "song.ogg"},
        {"Work:song.ogg", "Work:", "song.ogg"},
        {"Work:Music/song.ogg", "Work:Music", "song.ogg"},
    };
    request = Alloc();
    ASSERT_NE(request, nullptr);
    for (const Case& c : cases) {
        MuiTestQueueAnswer("file", 1, c.path);
        EXPECT_TRUE(AslRequest(request, nullptr)) << c.path;
        EXPECT_STREQ(Fr(request)->fr_Drawer, c.drawer) << c.path;
        EXPECT_STREQ(Fr(request)->fr_File, c.file) << c.path;
    }
    char shown[2048] = {};
    ASSERT_TRUE(MuiTestLastShown("file", shown, sizeof(shown)));
    const std::string text = shown;
    for (const char* line :
         {"Title=Export music as...\n", "Positive=OK\n", "Negative=Cancel\n",
          "Pattern=#?.(ogg|mp3)\n", "Filter=*.ogg *.mp3\n", "SaveMode=1\n", "DoPatterns=1"}) {
        EXPECT_NE(text.find(line), std::string::npos) << line << " in:\n" << text;
    }
}

TEST_F(FileRequest, CancelKeepsTheLastChoice)
{
    request = Alloc("Work:Music", "old.mp3");
    ASSERT_NE(request, nullptr);
    EXPECT_STREQ(Fr(request)->fr_Drawer, "Work:Music");
    EXPECT_STREQ(Fr(request)->fr_File, "old.mp3");
    MuiTestQueueAnswer("file", 0, nullptr);
    EXPECT_FALSE(AslRequest(request, nullptr));
    EXPECT_STREQ(Fr(request)->fr_Drawer, "Work:Music");
    EXPECT_STREQ(Fr(request)->fr_File, "old.mp3");
    // Tags of AslRequest change the requester for this and later requests.
    MuiTestQueueAnswer("file", 0, nullptr);
    EXPECT_FALSE(AslRequestTags(request, ASLFR_TitleText, "Again", TAG_DONE));
    char shown[2048] = {};
    ASSERT_TRUE(MuiTestLastShown("file", shown, sizeof(shown)));
    EXPECT_NE(std::string(shown).find("Title=Again\n"), std::string::npos);
}

TEST_F(FileRequest, UnavailableAslLibraryGivesNoRequester)
{
    ExecSetLibraryVersion(AslName, -1);
    EXPECT_EQ(OpenLibrary(AslName, 40), nullptr);
    EXPECT_EQ(Alloc(), nullptr);
    EXPECT_FALSE(AslRequest(nullptr, nullptr));
    FreeAslRequest(nullptr);
    EXPECT_EQ(MuiTestShownCount("file"), 0U);
    ExecResetLibraries();
    request = Alloc();
    EXPECT_NE(request, nullptr);
    EXPECT_EQ(AllocAslRequestTags(ASL_FileRequest + 7, TAG_DONE), nullptr) << "unknown type";
}

// Without an answer the requester is a dialog; the user's part is played by a timer.
class FileDialog : public FileRequest {
protected:
    void SetUp() override
    {
        m_old = std::filesystem::current_path();
        m_folder = m_temp.Path();
        std::ofstream(m_folder / "tune.mp3") << "not really";
        std::filesystem::current_path(m_folder);
    }

    void TearDown() override
    {
        FileRequest::TearDown();
        std::filesystem::current_path(m_old);
    }

    testsupport::TempFolder m_temp;
    std::filesystem::path m_folder;

private:
    std::filesystem::path m_old;
};

// Plays the user of the next file dialog. A modal window that stays up too long is
// closed, so that a fault shows as a failure and never as a test that hangs.
class User {
public:
    explicit User(std::function<void(QFileDialog*)> act) : m_act(std::move(act))
    {
        MuiTestQueueUser("file");
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start(10);
    }

private:
    void Tick()
    {
        if (!m_acted) {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                if (dialog != nullptr && dialog->isVisible()) {
                    m_acted = true;
                    m_act(dialog);
                    return;
                }
            }
        }
        if (++m_ticks > kPatience) {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ADD_FAILURE() << "a modal window stayed up";
                modal->close();
            }
        }
    }

    static constexpr int kPatience = 500;
    std::function<void(QFileDialog*)> m_act;
    QTimer m_timer;
    bool m_acted = false;
    int m_ticks = 0;
};

TEST_F(FileDialog, StartsInTheCurrentDirectoryWithThePatternAsFilter)
{
    request = Alloc("", "");
    ASSERT_NE(request, nullptr);
    // A first, answered request brings up the windowing side the timer needs.
    MuiTestQueueAnswer("file", 0, nullptr);
    AslRequest(request, nullptr);
    // In save mode an existing file is taken as it is, without a question.
    for (bool accept : {true, false}) {
        QString directory;
        QStringList filters;
        bool native = true;
        User user([&](QFileDialog* dialog) {
            native = !dialog->testOption(QFileDialog::DontUseNativeDialog);
            directory = dialog->directory().absolutePath();
            filters = dialog->nameFilters();
            if (accept) {
                dialog->selectFile(QStringLiteral("tune.mp3"));
                QMetaObject::invokeMethod(dialog, "accept");
            } else {
                dialog->reject();
            }
        });
        EXPECT_EQ(AslRequest(request, nullptr), accept ? TRUE : FALSE);
        EXPECT_FALSE(native);
        EXPECT_EQ(directory.toStdString(), QDir::currentPath().toStdString());
        ASSERT_FALSE(filters.isEmpty());
        // The dialog's usual filter, without the pattern it was made from.
        EXPECT_EQ(filters.first().toStdString(), "*.ogg *.mp3");
        // The pattern gadget's way past the pattern.
        EXPECT_EQ(filters.last().toStdString(), "*");
        if (accept) {
            EXPECT_STREQ(Fr(request)->fr_Drawer, "") << "a file of the current directory";
            EXPECT_STREQ(Fr(request)->fr_File, "tune.mp3");
        }
    }
}

TEST_F(FileDialog, ChosenFileJoinsBackIntoItsPath)
{
    const std::filesystem::path takes = m_folder / "Takes";
    std::filesystem::create_directories(takes);
    // A Linux name may hold the ":" that ends an AmigaDOS volume name.
    const std::string names[] = {"take one.mp3", "Take: two.mp3"};
    for (const std::string& name : names) {
        std::ofstream(takes / name) << "not really";
    }
    request = Alloc(takes.c_str(), "");
    ASSERT_NE(request, nullptr);
    MuiTestQueueAnswer("file", 0, nullptr);
    AslRequest(request, nullptr);
    for (const std::string& name : names) {
        User user([&](QFileDialog* dialog) {
            // Typed as a user would: selectFile leaves the name field alone while the
            // field has the focus, which the dialog gives it at a moment of its own.
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setText(QString::fromStdString((takes / name).string()));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        ASSERT_TRUE(AslRequest(request, nullptr)) << name;
        // What the system does with the two strings.
        char path[1024] = {};
        std::snprintf(path, sizeof(path), "%s", Fr(request)->fr_Drawer);
        ASSERT_TRUE(AddPart(path, Fr(request)->fr_File, sizeof(path))) << name;
        EXPECT_EQ(std::string(path), (takes / name).string()) << name;
    }
}

} // namespace
