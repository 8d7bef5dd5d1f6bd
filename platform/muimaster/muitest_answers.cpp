// The test interface's answerers of requesters, chosen when a program linked with it
// starts: each takes a queued answer of its kind, or leaves the requester to the user.
#include "muitest.h"
#include "requesters.h"

#include <asl/asl_private.h>
#include <deque>
#include <map>
#include <muimaster/mui_private.h>
#include <string>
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

// Records what the requester shows and takes the next answer of its kind.
bool TakeAnswer(CONST_STRPTR kind, const std::string& shown, MuiTestAnswer* answer)
{
    Requesters& requesters = TheRequesters();
    requesters.shown[kind].push_back(shown);
    auto& queue = requesters.answers[kind];
    if (queue.empty()) {
        return false;
    }
    *answer = queue.front();
    queue.pop_front();
    return true;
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

LONG AnswerRequest(Object* window, const mui::RequestText& request)
{
    TheRequesters().shown[kRequestButtonsKind].push_back(request.gadgets);
    MuiTestAnswer answer;
    if (TakeAnswer(kRequestKind, request.text, &answer)) {
        if (answer.text[0] != '\0') {
            mui::SaveRequestPicture(request, answer.text);
        }
        return answer.result;
    }
    return g_userRequest(window, request);
}

std::optional<asl::Choice> AnswerFile(const asl::Settings& settings)
{
    MuiTestAnswer answer;
    if (TakeAnswer(kFileKind, Describe(settings), &answer)) {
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
