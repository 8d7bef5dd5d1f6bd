// The push-method queue under load: playback processes and other threads push to
// their objects while the main task disposes those objects, and then the application.
#include "recorder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace {

constexpr IPTR MUIM_Ticker_Tick = 0x7F000101;

// Main task only: the tickers alive, and what their ticks found.
std::set<Object*> g_liveTickers;
int g_ticks = 0;
int g_ticksOnDisposed = 0;
// Captured by the bodies at launch, as a playback process captures its application.
std::atomic<Object*> g_app{nullptr};

struct TickerData {
    Object* process;
};

// Pushes ticks to its ticker until killed, in small bursts, as a playback process
// reports its progress.
IPTR TickerBody(Object* ticker, MUIP_Process_Process* msg)
{
    Object* app = g_app.load();
    while (!ProcessKillRequested(msg->kill)) {
        for (int i = 0; i < 8; ++i) {
            DoMethod(app, MUIM_Application_PushMethod, ticker, 1, MUIM_Ticker_Tick);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0;
}

IPTR TickerDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        if (made != nullptr) {
            g_liveTickers.insert(made);
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_DISPOSE:
        // The body ends before the object goes, as a player's does.
        MUI_DisposeObject(InstData<TickerData>(cl, obj)->process);
        g_liveTickers.erase(obj);
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_Ticker_Tick:
        ++(g_liveTickers.count(obj) != 0 ? g_ticks : g_ticksOnDisposed);
        return TRUE;
    case MUIM_Process_Process:
        return TickerBody(obj, reinterpret_cast<MUIP_Process_Process*>(msg));
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

void RunRounds(Object* app, int rounds)
{
    RunLoopUntil(
        app, [] { return false; }, rounds);
}

TEST(PushStress, ObjectsAndThenTheApplicationDisposedWhileThreadsPush)
{
    constexpr int kInWindow = 6;
    constexpr int kLoose = 6;
    constexpr int kStrayThreads = 4;
    MUI_CustomClass* tickerClass =
        MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(TickerData), TickerDispatcher);
    ASSERT_NE(tickerClass, nullptr);
    Class* cl = tickerClass->mcc_Class;
    g_ticks = 0;
    g_ticksOnDisposed = 0;

    // Half the tickers live in the window and go with the application; the others are
    // disposed one by one while everything pushes.
    std::vector<Object*> tickers;
    std::vector<IPTR> groupTags;
    for (int i = 0; i < kInWindow + kLoose; ++i) {
        tickers.push_back(NewObject(cl, nullptr, TAG_DONE));
        ASSERT_NE(tickers.back(), nullptr);
        if (i < kInWindow) {
            groupTags.insert(groupTags.end(), {Child, reinterpret_cast<IPTR>(tickers.back())});
        }
    }
    groupTags.insert(groupTags.end(), {TAG_DONE, 0});
    Object* group = MUI_NewObjectA(MUIC_Group, reinterpret_cast<TagItem*>(groupTags.data()));
    TestApp test = OpenTestApp(group);
    ASSERT_NE(test.app, nullptr);
    g_app = test.app;
    for (Object* ticker : tickers) {
        InstData<TickerData>(cl, ticker)->process =
            MUI_NewObject(MUIC_Process, MUIA_Process_SourceClass, cl, MUIA_Process_SourceObject,
                          ticker, MUIA_Process_Name, "Ticker", TAG_DONE);
        ASSERT_NE(InstData<TickerData>(cl, ticker)->process, nullptr);
    }

    // Threads that own none of the objects push to all of them, disposed or not.
    std::atomic<bool> stop{false};
    std::vector<std::thread> strays;
    for (int t = 0; t < kStrayThreads; ++t) {
        strays.emplace_back([&, t] {
            for (std::size_t i = t; !stop.load(); ++i) {
                DoMethod(test.app, MUIM_Application_PushMethod, tickers[i % tickers.size()], 1,
                         MUIM_Ticker_Tick);
                if (i % 16 == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            }
        });
    }

    RunRounds(test.app, 100);
    for (int i = kInWindow; i < kInWindow + kLoose; ++i) {
        MUI_DisposeObject(tickers[i]);
        RunRounds(test.app, 40);
    }
    stop = true;
    for (std::thread& stray : strays) {
        stray.join();
    }
    RunRounds(test.app, 10);
    const int ticksBeforeQuit = g_ticks;
    MUI_DisposeObject(test.app);
    g_app = nullptr;

    EXPECT_GT(ticksBeforeQuit, 0);
    EXPECT_EQ(g_ticksOnDisposed, 0) << "a pushed method ran on a disposed object";
    EXPECT_TRUE(g_liveTickers.empty()) << "the application disposed its tickers";
    EXPECT_TRUE(MUI_DeleteCustomClass(tickerClass));
}

} // namespace
