// The time from the program's start to its main window shown: the whole start-up that a
// user waits for, as a process of its own (starting it, loading Qt and libsox, reaching
// the display, the instruments' loading and the piano's rendering), on an X server of
// the benchmark's own (Xvfb). Beside it, what the piano's rendering would cost as `sox`
// commands.
#include "studio_env.h"

#include <benchmark/benchmark.h>
#include <cerrno>
#include <chrono>
#include <classes/pi/pi.h>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <string_view>
#include <support/bench_rounds.h>
#include <support/temp_folder.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view kMainWindowTitle = "Harmorel";
constexpr int kNoWindowSeconds = 120;

// Runs `argv` with the environment given; -1 when it cannot be started.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
            const posix_spawn_file_actions_t* actions = nullptr)
{
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) {
        envp.push_back(const_cast<char*>(e.c_str()));
    }
    envp.push_back(nullptr);
    pid_t child = -1;
    if (posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), envp.data()) != 0) {
        return -1;
    }
    return child;
}

void EndChild(pid_t child, int signal)
{
    if (child > 0) {
        kill(child, signal);
        waitpid(child, nullptr, 0);
    }
}

// The process's environment with `name` set to `value` (or left out, for an empty one).
std::vector<std::string>
EnvironmentWith(std::initializer_list<std::pair<std::string, std::string>> set)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& [name, value] : set) {
            replaced = replaced || entry.rfind(name + "=", 0) == 0;
        }
        if (!replaced) {
            env.push_back(entry);
        }
    }
    for (const auto& [name, value] : set) {
        if (!value.empty()) {
            env.push_back(name + "=" + value);
        }
    }
    return env;
}

// An X server of the benchmark's own, started once, with a connection that hears every
// top-level window being mapped.
class Display {
public:
    bool Start(std::string& why)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0) {
            why = "no pipe";
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        server_ =
            Spawn({"Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1600x1200x24"},
                  EnvironmentWith({}), &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (server_ > 0 && read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(fds[0]);
        if (server_ <= 0 || number.empty()) {
            why = "Xvfb does not start (./scripts/install-deps.sh bench installs it)";
            return false;
        }
        name_ = ":" + number;
        connection_ = xcb_connect(name_.c_str(), nullptr);
        if (xcb_connection_has_error(connection_)) {
            why = "no connection to Xvfb";
            return false;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        return true;
    }

    ~Display()
    {
        if (connection_ != nullptr) {
            xcb_disconnect(connection_);
        }
        EndChild(server_, SIGTERM);
    }

    const std::string& Name() const { return name_; }

    // Waits until a top-level window titled `title` is mapped; FALSE when the program
    // ends first or none comes within the limit.
    bool WaitForWindow(std::string_view title, pid_t program)
    {
        const Clock::time_point limit = Clock::now() + std::chrono::seconds(kNoWindowSeconds);
        pollfd watched = {xcb_get_file_descriptor(connection_), POLLIN, 0};
        while (Clock::now() < limit) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
                const bool mapped = (event->response_type & 0x7f) == XCB_MAP_NOTIFY;
                const xcb_window_t window =
                    mapped ? reinterpret_cast<xcb_map_notify_event_t*>(event)->window : 0;
                std::free(event);
                if (mapped && Title(window) == title) {
                    return true;
                }
            }
            if (xcb_connection_has_error(connection_) || waitpid(program, nullptr, WNOHANG) != 0) {
                return false;
            }
            poll(&watched, 1, 100);
        }
        return false;
    }

private:
    std::string Title(xcb_window_t window)
    {
        xcb_get_property_reply_t* reply =
            xcb_get_property_reply(connection_,
                                   xcb_get_property(connection_, 0, window, XCB_ATOM_WM_NAME,
                                                    XCB_GET_PROPERTY_TYPE_ANY, 0, 256),
                                   nullptr);
        std::string title;
        if (reply != nullptr) {
            title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                         static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return title;
    }

    pid_t server_ = -1;
    std::string name_;
    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
};

Display* g_display = nullptr;
std::string g_noDisplay;

// The program as a user starts it, from its drawer, on the benchmark's display; the
// time until its main window is mapped. It is ended with a break (CTRL-C) after.
void StartToMainWindow(benchmark::State& state)
{
    if (g_display == nullptr) {
        state.SkipWithError(g_noDisplay.c_str());
        return;
    }
    const std::vector<std::string> env = EnvironmentWith(
        {{"DISPLAY", g_display->Name()}, {"QT_QPA_PLATFORM", "xcb"}, {"WAYLAND_DISPLAY", ""}});
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        const pid_t program = Spawn({HARMOREL_PROGRAM}, env, &actions);
        const bool shown = program > 0 && g_display->WaitForWindow(kMainWindowTitle, program);
        const Clock::time_point end = Clock::now();
        EndChild(program, SIGINT);
        if (!shown) {
            state.SkipWithError("the main window was not shown");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    posix_spawn_file_actions_destroy(&actions);
}

// What the piano's start-up rendering would cost as commands: the same 72 chains, with
// the piano's starting segment and search, as `sox` runs one after the other on the
// default piano sound. `-D`: the piano's chain has no dither, which `sox` adds by default.
void SoxCommands72(benchmark::State& state)
{
    const std::string in = (studiotest::Drawer() / "Sounds/Default/Fx 03.wav").string();
    const testsupport::TempFolder folder;
    if (folder.Path().empty()) {
        state.SkipWithError("no scratch folder");
        return;
    }
    const std::string out = folder / "out.aiff";
    const std::string segment = std::to_string(PI_DEFAULT_SEGMENT);
    const std::string search = std::to_string(PI_DEFAULT_SEARCH);
    const std::vector<std::string> env = EnvironmentWith({});
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        for (int key = 0; key < 72; ++key) {
            const std::string cents = std::to_string((key - 36) * 100);
            const pid_t child = Spawn({"sox", "-D", in, out, "vol", "0dB", "pitch", "-q", cents,
                                       segment, search, "rate", "-h", "44100", "channels", "2"},
                                      env);
            if (child <= 0) {
                state.SkipWithError("sox does not run");
                return;
            }
            int status = 0;
            waitpid(child, &status, 0);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (!studiotest::PrepareSurroundings()) {
        return 1;
    }
    Display display;
    if (display.Start(g_noDisplay)) {
        g_display = &display;
    }
    // The start and the commands in turn, round after round.
    RegisterRounds({{"StartToMainWindow", StartToMainWindow}, {"SoxCommands72", SoxCommands72}}, 5,
                   [](benchmark::internal::Benchmark* bench) {
                       bench->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
                   });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_display = nullptr;
    studiotest::CleanUpSurroundings();
    return 0;
}
