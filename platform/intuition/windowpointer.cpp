// The window pointer: served by whichever GUI layer installs a handler.
#include <atomic>
#include <intuition/intuition.h>

namespace {
std::atomic<WindowPointerHandler> windowPointerHandler{nullptr};
}

void SetWindowPointerHandler(WindowPointerHandler handler)
{
    windowPointerHandler.store(handler);
}

void SetWindowPointerA(Window* window, TagItem* tags)
{
    if (WindowPointerHandler handler = windowPointerHandler.load()) {
        handler(window, tags);
    }
}
