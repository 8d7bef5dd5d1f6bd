// The serial debug output: each print is formatted whole and written with one
// lock held, so lines of different tasks never interleave.
#include "exec_private.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <host/files.h>
#include <mutex>
#include <pwd.h>
#include <string>
#include <unistd.h>

namespace {

// Longer texts are cut: a runaway format must not take the memory with it.
constexpr std::size_t kMaxPrint = 1 << 20;

struct DebugOutput {
    std::mutex lock;
    bool opened = false;
    int fd = STDERR_FILENO;
    bool capturing = false;
    std::string captured;
};

// Never destroyed: tasks may still print while the process exits.
DebugOutput& Output()
{
    static auto* output = new DebugOutput;
    return *output;
}

std::string StateDirectory()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/harmorel";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] != '/') {
        const passwd* user = getpwuid(getuid());
        home = user != nullptr ? user->pw_dir : nullptr;
    }
    if (home == nullptr || home[0] != '/') {
        return {};
    }
    return std::string(home) + "/.local/state/harmorel";
}

// Where the output goes; stderr when the place cannot be opened.
int OpenOutput()
{
    const char* where = std::getenv("HARMOREL_DEBUG");
    int fd = -1;
    if (where != nullptr && where[0] != '\0') {
        if (std::strcmp(where, "stderr") == 0) {
            return STDERR_FILENO;
        }
        fd = open(where, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    } else if (std::string folder = StateDirectory(); !folder.empty()) {
        host::MakeFolderPath(folder); // private to the user, as the state folder is
        // A link planted in the user's own state folder is not followed.
        fd = open((folder + "/debug.log").c_str(),
                  O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    }
    return fd >= 0 ? fd : STDERR_FILENO;
}

void CloseOutput(DebugOutput& output)
{
    if (output.opened && output.fd != STDERR_FILENO) {
        close(output.fd);
    }
    output.fd = STDERR_FILENO;
    output.opened = false;
}

void WriteAll(int fd, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t written = write(fd, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

std::string Format(CONST_STRPTR format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    if (needed <= 0) {
        return {};
    }
    std::string text(std::min(static_cast<std::size_t>(needed), kMaxPrint), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

void Print(CONST_STRPTR format, va_list args, bool alsoStderr)
{
    std::string text;
    try {
        text = Format(format, args);
    } catch (...) {
        // Out of memory: the print is lost, the caller goes on.
    }
    if (text.empty()) {
        return;
    }
    DebugOutput& output = Output();
    std::lock_guard guard(output.lock);
    if (!output.opened) {
        output.fd = OpenOutput();
        output.opened = true;
    }
    WriteAll(output.fd, text);
    if (alsoStderr && output.fd != STDERR_FILENO) {
        WriteAll(STDERR_FILENO, text);
    }
    if (output.capturing) {
        try {
            output.captured += text;
        } catch (...) {
        }
    }
}

} // namespace

void KPrintF(CONST_STRPTR format, ...)
{
    if (format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    Print(format, args, false);
    va_end(args);
}

void KPrintUserF(CONST_STRPTR format, ...)
{
    if (format == nullptr) {
        return;
    }
    va_list args;
    va_start(args, format);
    Print(format, args, true);
    va_end(args);
}

void DebugCaptureStart()
{
    DebugOutput& output = Output();
    std::lock_guard guard(output.lock);
    output.captured.clear();
    output.capturing = true;
}

std::string DebugCaptureTake()
{
    DebugOutput& output = Output();
    std::lock_guard guard(output.lock);
    try {
        return output.captured;
    } catch (...) {
        return {};
    }
}

void DebugCaptureStop()
{
    DebugOutput& output = Output();
    std::lock_guard guard(output.lock);
    output.capturing = false;
    output.captured.clear();
    output.captured.shrink_to_fit();
}

void DebugOutputReopen()
{
    DebugOutput& output = Output();
    std::lock_guard guard(output.lock);
    CloseOutput(output);
}
