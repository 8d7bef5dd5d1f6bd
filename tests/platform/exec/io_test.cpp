/*
 * Tests the exec I/O calls (OpenDevice, DoIO, SendIO, CheckIO, WaitIO, AbortIO, CloseDevice)
 * against a fake driver that is registered once per process. Before each test the fixture creates
 * a port and a standard request opened on unit 0. After each test it closes the request, deletes
 * it and the port, and resets the libraries. The fake replies to quick commands inside BeginIO,
 * while a CMD_HOLD request waits in its held list until Release or AbortIO replies to it, often
 * from a partner thread while the test task waits. Most tests end by checking that the reply port
 * is empty, because replies collected by WaitIO or DoIO must not stay queued.
 */
#include "partner_task.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr CONST_STRPTR kFakeName = "fake.device";
// The first nonstandard command number never equals CMD_READ, so BeginIO can tell the held path
// from the answered one.
constexpr UWORD CMD_HOLD = CMD_NONSTD; // stays pending until Release()
// Open refuses only this unit, which lets the failure cases test a refused unit on an existing
// device.
constexpr ULONG kBadUnit = 7;

// A device that answers CMD_READ at once and holds CMD_HOLD until the test lets it go.
class FakeDevice : public DeviceDriver {
public:
    BYTE Open(IORequest* io, ULONG unit, ULONG flags) override
    {
        return unit == kBadUnit ? IOERR_OPENFAIL : 0;
    }
    void Close(IORequest* io) override { ++closes; }
    void BeginIO(IORequest* io) override
    {
        if (io->io_Command == CMD_HOLD) {
            // Clearing IOF_QUICK marks the request as not finished inline, so the caller must
            // treat it as pending until a reply comes.
            io->io_Flags &= ~IOF_QUICK;
            // The list is locked because Release and AbortIO may run on a partner thread while
            // BeginIO runs on the test's task.
            std::lock_guard guard(lock_);
            held_.push_back(io);
            return;
        }
        // Every command other than CMD_READ and CMD_HOLD is answered at once with IOERR_NOCMD.
        // io_Actual is set to 42 either way, which assumes the request is an IOStdReq like the
        // fixture's.
        io->io_Error = io->io_Command == CMD_READ ? 0 : IOERR_NOCMD;
        reinterpret_cast<IOStdReq*>(io)->io_Actual = 42;
        ReplyIORequest(io);
    }
    void AbortIO(IORequest* io) override
    {
        // Only a request that is still held gets replied as aborted, so aborting after Release, or
        // aborting twice, replies nothing.
        if (Take(io)) {
            io->io_Error = IOERR_ABORTED;
            ReplyIORequest(io);
        }
    }
    // False while the request has not reached the driver.
    bool Release(IORequest* io)
    {
        if (!Take(io)) {
            return false;
        }
        ReplyIORequest(io);
        return true;
    }
    int closes = 0;

private:
    bool Take(IORequest* io)
    {
        std::lock_guard guard(lock_);
        // std::erase removes every copy of the pointer and returns how many it removed, so the
        // result is true only if the request was held.
        return std::erase(held_, io) > 0;
    }
    std::mutex lock_;
    std::vector<IORequest*> held_;
};

FakeDevice& Fake()
{
    // The driver is built and registered on first use and never deleted, and later tests still
    // open it after each ExecResetLibraries.
    static FakeDevice* device = [] {
        auto* made = new FakeDevice;
        AddDeviceDriver(kFakeName, made);
        return made;
    }();
    return *device;
}

class IoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Makes sure the fake is registered before OpenDevice looks up its name.
        Fake();
        port = CreateMsgPort();
        io = reinterpret_cast<IOStdReq*>(CreateIORequest(port, sizeof(IOStdReq)));
        ASSERT_NE(io, nullptr);
        ASSERT_EQ(OpenDevice(kFakeName, 0, &io->io, 0), 0);
    }
    void TearDown() override
    {
        CloseDevice(&io->io);
        DeleteIORequest(&io->io);
        DeleteMsgPort(port);
        // Undoes any ExecSetLibraryVersion call a test made.
        ExecResetLibraries();
    }
    // Mask of the port's one signal bit: bit 16, for example, gives 0x10000.
    ULONG PortSignal() const { return 1UL << port->mp_SigBit; }

    MsgPort* port = nullptr;
    IOStdReq* io = nullptr;
};

TEST_F(IoTest, DoIOOfAQuickCommandLeavesNothingOnThePort)
{
    io->io.io_Command = CMD_READ;
    EXPECT_EQ(DoIO(&io->io), 0);
    EXPECT_EQ(io->io_Actual, 42U);
    // A quick request that is done reports itself through CheckIO and never queued a reply, so the
    // port stays empty.
    EXPECT_EQ(CheckIO(&io->io), &io->io);
    EXPECT_EQ(GetMsg(port), nullptr);
}

TEST_F(IoTest, SendIOAlwaysRepliesToThePort)
{
    io->io.io_Command = CMD_READ;
    SendIO(&io->io);
    // Even though BeginIO answers CMD_READ at once, a request sent with SendIO is replied to the
    // port and raises its signal.
    EXPECT_EQ(Wait(PortSignal()), PortSignal());
    EXPECT_EQ(CheckIO(&io->io), &io->io);
    EXPECT_EQ(WaitIO(&io->io), 0);
    EXPECT_EQ(GetMsg(port), nullptr) << "WaitIO takes the reply off the port";
}

TEST_F(IoTest, PendingRequestIsDoneOnlyWhenItsDriverReplies)
{
    io->io.io_Command = CMD_HOLD;
    SendIO(&io->io);
    EXPECT_EQ(CheckIO(&io->io), nullptr);
    // SendIO has already put the request in the held list, so Release succeeds whether it runs
    // before WaitIO blocks or during the wait.
    PartnerTask driverThread([&] { EXPECT_TRUE(Fake().Release(&io->io)); });
    EXPECT_EQ(WaitIO(&io->io), 0);
    driverThread.Join();
    EXPECT_EQ(CheckIO(&io->io), &io->io);
    EXPECT_EQ(GetMsg(port), nullptr);
}

TEST_F(IoTest, DoIOWaitsForADeferredCompletion)
{
    io->io.io_Command = CMD_HOLD;
    PartnerTask driverThread([&] {
        // DoIO calls BeginIO itself, so the partner keeps trying until the request reaches the
        // held list.
        while (!Fake().Release(&io->io)) {
            std::this_thread::yield();
        }
    });
    EXPECT_EQ(DoIO(&io->io), 0);
    driverThread.Join();
    EXPECT_EQ(GetMsg(port), nullptr);
}

TEST_F(IoTest, AbortIOCompletesAPendingRequestAsAborted)
{
    io->io.io_Command = CMD_HOLD;
    SendIO(&io->io);
    // The fake replies to the held request as aborted at once, so CheckIO sees it done before
    // WaitIO collects the error.
    AbortIO(&io->io);
    EXPECT_EQ(CheckIO(&io->io), &io->io);
    EXPECT_EQ(WaitIO(&io->io), IOERR_ABORTED);
    EXPECT_EQ(GetMsg(port), nullptr);
}

TEST_F(IoTest, AbortIOOfADoneRequestChangesNothing)
{
    io->io.io_Command = CMD_READ;
    EXPECT_EQ(DoIO(&io->io), 0);
    AbortIO(&io->io);
    EXPECT_EQ(io->io.io_Error, 0);
}

TEST_F(IoTest, CloseDeviceTakesBackAPendingRequest)
{
    io->io.io_Command = CMD_HOLD;
    SendIO(&io->io);
    int closes = Fake().closes;
    // Closing while the request is held must abort it, leaving IOERR_ABORTED set and io_Device
    // cleared, with no reply left on the port.
    CloseDevice(&io->io);
    EXPECT_EQ(Fake().closes, closes + 1);
    EXPECT_EQ(io->io.io_Error, IOERR_ABORTED);
    EXPECT_EQ(io->io.io_Device, nullptr);
    EXPECT_EQ(GetMsg(port), nullptr);
}

TEST_F(IoTest, OpenCountsOnTheDeviceRecord)
{
    Device* device = io->io.io_Device;
    ASSERT_NE(device, nullptr);
    UWORD opens = device->dd_Library.lib_OpenCnt;
    IORequest* second = CreateIORequest(port, sizeof(IORequest));
    // A second open, on another unit, reuses the same Device record and raises lib_OpenCnt by one
    // until it is closed.
    ASSERT_EQ(OpenDevice(kFakeName, 1, second, 0), 0);
    EXPECT_EQ(second->io_Device, device);
    EXPECT_EQ(device->dd_Library.lib_OpenCnt, opens + 1);
    CloseDevice(second);
    EXPECT_EQ(device->dd_Library.lib_OpenCnt, opens);
    DeleteIORequest(second);
}

struct OpenFailure {
    const char* name;
    CONST_STRPTR device;
    ULONG unit;
    // When set, the case hides the fake device with version -1 before opening it.
    bool madeMissing;
};

TEST(IoOpen, FailedOpensLeaveTheRequestUnopened)
{
    Fake();
    const OpenFailure cases[] = {
        {"UnknownDevice", "nowhere.device", 0, false},  {"NoName", nullptr, 0, false},
        {"UnitRefused", kFakeName, kBadUnit, false},    {"MadeMissing", kFakeName, 0, true},
        {"LibraryIsNoDevice", "dos.library", 0, false},
    };
    MsgPort* port = CreateMsgPort();
    for (const OpenFailure& c : cases) {
        if (c.madeMissing) {
            ExecSetLibraryVersion(c.device, -1);
        }
        IORequest* io = CreateIORequest(port, sizeof(IORequest));
        EXPECT_EQ(OpenDevice(c.device, c.unit, io, 0), IOERR_OPENFAIL) << c.name;
        EXPECT_EQ(io->io_Device, nullptr) << c.name;
        // A request of no device still completes, so waiting for it ends.
        SendIO(io);
        EXPECT_EQ(WaitIO(io), IOERR_OPENFAIL) << c.name;
        DeleteIORequest(io);
        // Resets after every case so a hidden fake device does not carry over into the next case.
        ExecResetLibraries();
    }
    DeleteMsgPort(port);
}

TEST(IoCreate, RequestNeedsAPortAndStartsCleared)
{
    // Without a reply port no request is made.
    EXPECT_EQ(CreateIORequest(nullptr, sizeof(IOStdReq)), nullptr);
    MsgPort* port = CreateMsgPort();
    // Sizes counted for the platform's smaller records still hold a whole request.
    auto* io = reinterpret_cast<IOStdReq*>(CreateIORequest(port, 40));
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->io.io_Message.mn_ReplyPort, port);
    EXPECT_EQ(io->io_Data, nullptr);
    EXPECT_EQ(io->io_Offset, 0U);
    io->io_Offset = 1;
    EXPECT_EQ(CheckIO(&io->io), &io->io) << "a request never sent is not in progress";
    DeleteIORequest(&io->io);
    DeleteMsgPort(port);
}

} // namespace
