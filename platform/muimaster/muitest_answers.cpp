// The test interface's answerers of requesters, chosen when a program linked with it
// starts: each takes a queued answer of its kind, or leaves the requester to the user
// when the test queued that; with nothing queued, the program ends at once.
#include "muitest.h"
#include "requesters.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <asl/asl_private.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <muimaster/mui_private.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr CONST_STRPTR kRequestKind = "request";
constexpr CONST_STRPTR kFileKind = "file";
// What a MUI_Request offered, recorded beside its text: its buttons as given.
constexpr CONST_STRPTR kRequestButtonsKind = "request buttons";

struct Requesters {
    std::map<std::string, std::deque<MuiTestAnswer>> answers;
    std::map<std::string, std::vector<std::string>> shown;
};

Requesters& TheRequesters()
{
    static Requesters requesters;
    return requesters;
}

// Records what the requester shows and takes the next answer of its kind: TRUE with an
// answer, FALSE when the test left the requester to the user. With nothing queued
// nobody would ever answer it: the program ends here, naming it (`named`).
bool TakeAnswer(CONST_STRPTR kind, const std::string& shown, const std::string& named,
                MuiTestAnswer* answer)
{
    Requesters& requesters = TheRequesters();
    requesters.shown[kind].push_back(shown);
    auto& queue = requesters.answers[kind];
    if (queue.empty()) {
        std::fprintf(stderr,
                     "muitest: no answer was queued for this requester of kind \"%s\" "
                     "(MuiTestQueueAnswer; MuiTestQueueUser to show it to the user):\n%s\n",
                     kind, named.c_str());
        std::fflush(stderr);
        std::abort();
    }
    *answer = queue.front();
    queue.pop_front();
    return !answer->toUser;
}

// What a test reads of a file requester, one "name=value" line each.
std::string Describe(const asl::Settings& settings)
{
    return "Title=" + settings.title + "\nPositive=" + settings.positiveText +
           "\nNegative=" + settings.negativeText + "\nDrawer=" + settings.initialDrawer +
           "\nFile=" + settings.initialFile + "\nPattern=" + settings.pattern +
           "\nFilter=" + settings.nameFilter + "\nSaveMode=" + (settings.saveMode ? "1" : "0") +
           "\nDoPatterns=" + (settings.doPatterns ? "1" : "0");
}

mui::RequestAnswerer g_userRequest = nullptr;
asl::FileAnswerer g_userFile = nullptr;

// Only a fault leaves a box open this long after the break.
constexpr int kBreakLimitMs = 30000;

// Presses the box's button that answers `result`: the leftmost 1, the rightmost 0.
void PressButton(QDialog* box, LONG result)
{
    const QList<QPushButton*> buttons = box->findChildren<QPushButton*>();
    if (buttons.isEmpty()) {
        box->done(static_cast<int>(result));
        return;
    }
    const auto count = static_cast<LONG>(buttons.size());
    const LONG index = result > 0 && result < count ? result - 1 : count - 1;
    buttons[static_cast<int>(index)]->click();
}

// Shows the box as the program shows it to a user, and acts in it from inside its own
// wait, once it is the open modal box.
LONG AnswerInBox(Object* window, const mui::RequestText& request, const MuiTestAnswer& answer)
{
    QTimer act;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&answer] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            PressButton(box, answer.result);
        }
    });
    QObject::connect(&act, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;
        }
        act.stop();
        if (answer.breakSignal == 0) {
            PressButton(box, answer.result);
            return;
        }
        limit.start(kBreakLimitMs);
        kill(getpid(), answer.breakSignal);
    });
    act.start(0);
    return g_userRequest(window, request);
}

LONG AnswerRequest(Object* window, const mui::RequestText& request)
{
    TheRequesters().shown[kRequestButtonsKind].push_back(request.gadgets);
    MuiTestAnswer answer;
    const std::string named = request.title + "\n" + request.text + "\n" + request.gadgets;
    if (TakeAnswer(kRequestKind, request.text, named, &answer)) {
        if (answer.text[0] != '\0') {
            mui::SaveRequestPicture(request, answer.text);
        }
        if (answer.inBox) {
            return AnswerInBox(window, request, answer);
        }
        return answer.result;
    }
    return g_userRequest(window, request);
}

std::optional<asl::Choice> AnswerFile(const asl::Settings& settings)
{
    MuiTestAnswer answer;
    const std::string shown = Describe(settings);
    if (TakeAnswer(kFileKind, shown, shown, &answer)) {
        if (answer.result == 0) {
            return std::nullopt;
        }
        return asl::SplitPath(answer.text);
    }
    return g_userFile(settings);
}

const bool g_chosen = [] {
    g_userRequest = mui::SetRequestAnswerer(AnswerRequest);
    g_userFile = asl::SetFileAnswerer(AnswerFile);
    return true;
}();

} // namespace

void MuiTestQueueAnswer(CONST_STRPTR kind, LONG result, CONST_STRPTR text)
{
    MuiTestAnswer answer;
    answer.result = result;
    mui::CopyText(text, answer.text, sizeof(answer.text));
    TheRequesters().answers[kind != nullptr ? kind : ""].push_back(answer);
}

void MuiTestQueueUser(CONST_STRPTR kind)
{
    MuiTestAnswer answer;
    answer.toUser = true;
    TheRequesters().answers[kind != nullptr ? kind : ""].push_back(answer);
}

void MuiTestQueueAnswerInBox(LONG result, int breakSignal)
{
    MuiTestAnswer answer;
    answer.result = result;
    answer.inBox = true;
    answer.breakSignal = breakSignal;
    TheRequesters().answers[kRequestKind].push_back(answer);
}

ULONG MuiTestShownCount(CONST_STRPTR kind)
{
    auto found = TheRequesters().shown.find(kind != nullptr ? kind : "");
    return found != TheRequesters().shown.end() ? static_cast<ULONG>(found->second.size()) : 0;
}

BOOL MuiTestLastShown(CONST_STRPTR kind, STRPTR buffer, ULONG size)
{
    auto found = TheRequesters().shown.find(kind != nullptr ? kind : "");
    if (found == TheRequesters().shown.end() || found->second.empty()) {
        return FALSE;
    }
    return mui::CopyText(found->second.back().c_str(), buffer, size);
}

void MuiTestResetAnswers()
{
    TheRequesters() = Requesters();
}
