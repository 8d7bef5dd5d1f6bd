// Waiting on what a test means (a count, a signal, a file's contents), never on the
// clock alone: `done` is asked again and again, with a short pause in between, until it
// holds or the limit has passed, so that a missing event fails the test instead of
// hanging it, however late a loaded machine runs the work.
#pragma once

#include <chrono>
#include <thread>

namespace testsupport {

constexpr std::chrono::milliseconds kWaitLimit = std::chrono::seconds(30);

// Whether `done` held before `limit` had passed.
template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds limit = kWaitLimit,
             std::chrono::microseconds pause = std::chrono::milliseconds(1))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
    return true;
}

} // namespace testsupport
