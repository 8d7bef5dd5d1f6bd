// SetWindowPointerA reaches the GUI layer's handler, and nothing without one.
#include <gtest/gtest.h>
#include <intuition/intuition.h>
#include <utility/utility.h>

namespace {

Window* seenWindow = nullptr;
IPTR seenBusy = 0;
int calls = 0;

// Counts each call and keeps the window and the WA_BusyPointer value of the last one; GetTagData
// gives 99 when the tag is absent, so a missing tag shows as 99.
void Handler(Window* window, TagItem* tags)
{
    ++calls;
    seenWindow = window;
    seenBusy = GetTagData(WA_BusyPointer, 99, tags);
}

TEST(WindowPointer, ReachesTheInstalledHandlerOnly)
{
    auto* window = reinterpret_cast<Window*>(0x1000);
    SetWindowPointer(window, WA_BusyPointer, TRUE, TAG_DONE);
    EXPECT_EQ(calls, 0) << "no handler installed";

    SetWindowPointerHandler(Handler);
    SetWindowPointer(window, WA_BusyPointer, TRUE, TAG_DONE);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seenWindow, window);
    EXPECT_EQ(seenBusy, IPTR{1});
    SetWindowPointer(window, WA_BusyPointer, FALSE, TAG_DONE);
    EXPECT_EQ(seenBusy, IPTR{0});

    // With the handler removed, the count stays at 2: the two calls made while it was installed.
    SetWindowPointerHandler(nullptr);
    SetWindowPointer(window, WA_BusyPointer, TRUE, TAG_DONE);
    EXPECT_EQ(calls, 2);
}

} // namespace
