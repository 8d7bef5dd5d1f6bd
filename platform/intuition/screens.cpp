// The public screen: its size, told by whichever GUI layer installs a handler.
#include <algorithm>
#include <atomic>
#include <intuition/intuition.h>
#include <new>

namespace {
// Atomic, so a GUI layer may install or replace the handler while other tasks lock the screen.
std::atomic<ScreenSizeHandler> screenSizeHandler{nullptr};

// Clamped to 0 through 0x7FFF before narrowing, so a negative or too large extent cannot wrap in a
// WORD field.
WORD ScreenExtent(LONG extent)
{
    return static_cast<WORD>(std::clamp<LONG>(extent, 0, 0x7FFF));
}
} // namespace

void SetScreenSizeHandler(ScreenSizeHandler handler)
{
    screenSizeHandler.store(handler);
}

Screen* LockPubScreen(CONST_STRPTR name)
{
    const ScreenSizeHandler handler = screenSizeHandler.load();
    LONG width = 0;
    LONG height = 0;
    if (name != nullptr || handler == nullptr || !handler(&width, &height)) {
        return nullptr;
    }
    // Each lock gets its own Screen, which UnlockPubScreen deletes.
    auto* screen = new (std::nothrow) Screen;
    if (screen != nullptr) {
        screen->Width = ScreenExtent(width);
        screen->Height = ScreenExtent(height);
    }
    return screen;
}

void UnlockPubScreen(CONST_STRPTR, Screen* screen)
{
    delete screen;
}
