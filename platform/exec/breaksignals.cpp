// SIGINT and SIGTERM as CTRL-C: the handler only writes a byte to a pipe, and a
// thread of its own turns each byte into a signal to the chosen task.
#include "exec_private.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

std::atomic<Task*> breakTarget{nullptr};
int wakePipe[2] = {-1, -1};

void OnBreak(int)
{
    int saved = errno;
    char byte = 1;
    // A full pipe already holds a wake-up; this one may be dropped.
    [[maybe_unused]] ssize_t written = write(wakePipe[1], &byte, 1);
    errno = saved;
}

void ForwardBreaks()
{
    for (;;) {
        char byte;
        ssize_t got = read(wakePipe[0], &byte, 1);
        if (got > 0) {
            Signal(breakTarget.load(), SIGBREAKF_CTRL_C);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            return;
        }
    }
}

bool StartForwarder()
{
    if (pipe2(wakePipe, O_CLOEXEC) != 0) {
        return false;
    }
    fcntl(wakePipe[1], F_SETFL, O_NONBLOCK);
    try {
        std::thread(ForwardBreaks).detach();
    } catch (...) {
        close(wakePipe[0]);
        close(wakePipe[1]);
        return false;
    }
    return true;
}

} // namespace

void ExecBreakSignalsToTask(Task* task)
{
    static std::mutex lock;
    static bool forwarding = false;
    std::lock_guard guard(lock);
    breakTarget.store(task);
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    if (task != nullptr) {
        if (!forwarding) {
            forwarding = StartForwarder();
        }
        if (!forwarding) {
            return;
        }
        action.sa_handler = OnBreak;
        action.sa_flags = SA_RESTART;
    }
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}
