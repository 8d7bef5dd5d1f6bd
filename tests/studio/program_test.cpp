// The program file as a shell starts it: a break by signal ends it with exit code 0,
// and without a display it says so in one line instead of failing in the toolkit.
#include "studio_env.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace studiotest {
namespace {

using namespace std::chrono_literals;

struct Started {
    pid_t pid = -1;
    int errorPipe = -1; // the program's stderr, when it was asked for
};

// `unset` names the variables the program does not get. Without `readErrors` the
// program's stderr goes nowhere, so that it can never block on a full pipe.
Started Start(const std::vector<std::string>& unset, const std::vector<std::string>& extra,
              bool readErrors)
{
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool dropped = false;
        for (const std::string& name : unset) {
            dropped = dropped || entry.rfind(name + "=", 0) == 0;
        }
        if (!dropped) {
            variables.push_back(entry);
        }
    }
    variables.insert(variables.end(), extra.begin(), extra.end());
    std::vector<char*> envp;
    for (std::string& v : variables) {
        envp.push_back(v.data());
    }
    envp.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    Started started;
    if (readErrors && pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return started;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readErrors) {
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    std::string program = HARMOREL_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    if (posix_spawn(&started.pid, program.c_str(), &actions, nullptr, argv, envp.data()) != 0) {
        started.pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (readErrors) {
        close(pipeEnds[1]);
        started.errorPipe = pipeEnds[0];
    }
    return started;
}

// The exit code, or -1 when the program did not end in time (it is killed then).
int ExitCode(pid_t pid)
{
    for (int tries = 0; tries < 3000; ++tries) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        std::this_thread::sleep_for(10ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

std::string ReadAll(int fd)
{
    std::string text;
    char buffer[4096];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof(buffer))) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

// Whether the process catches `signal` now, from its status in /proc.
bool Catches(pid_t pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
            return (mask >> (signal - 1)) & 1;
        }
    }
    return false;
}

TEST(StudioProgram, BreakSignalsEndItLikeCtrlC)
{
    for (int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        const Started started = Start({}, {"QT_QPA_PLATFORM=offscreen"}, false);
        ASSERT_GT(started.pid, 0);
        bool caught = false;
        for (int tries = 0; tries < 3000 && !caught; ++tries) {
            caught = Catches(started.pid, signal);
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(caught);
        kill(started.pid, signal);
        EXPECT_EQ(ExitCode(started.pid), 0);
    }
}

TEST(StudioProgram, WithoutADisplayItSaysSoInOneLine)
{
    const struct {
        const char* name;
        std::vector<std::string> given;
    } cases[] = {
        {"no display named", {}},
        {"an X display nobody serves", {"DISPLAY=:4711"}},
        {"a Wayland socket that is not there", {"WAYLAND_DISPLAY=/nonexistent/harmorel-wayland-0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Started started =
            Start({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}, c.given, true);
        ASSERT_GT(started.pid, 0);
        const std::string said = ReadAll(started.errorPipe);
        EXPECT_EQ(ExitCode(started.pid), 20);
        EXPECT_NE(said.find("display"), std::string::npos) << said;
        ASSERT_FALSE(said.empty());
        EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
    }
}

} // namespace
} // namespace studiotest
