// IO requests: a request is in progress while its node type is NT_MESSAGE; its
// driver completes it with ReplyIORequest, which puts it on its reply port.
#include "exec_private.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

// timer.device registers itself on the first device open, when it is built in.
void TimerDeviceInit() __attribute__((weak));

namespace {

// Large enough for every request of the layer's devices (timerequest, IOStdReq).
constexpr ULONG kSmallestRequest = 128;
static_assert(sizeof(IOStdReq) <= kSmallestRequest);

bool InProgress(IORequest* io)
{
    return (io->io_Flags & IOF_QUICK) == 0 &&
           exec_private::LoadNodeType(io->io_Message.mn_Node) == NT_MESSAGE;
}

// Completes a request that no driver can take, so that waiting for it ends.
void Refuse(IORequest* io, BYTE error)
{
    io->io_Error = error;
    ReplyIORequest(io);
}

void Begin(IORequest* io, UBYTE flags)
{
    io->io_Flags = flags;
    io->io_Error = 0;
    exec_private::StoreNodeType(io->io_Message.mn_Node, NT_MESSAGE);
    DeviceDriver* driver = exec_private::DriverOf(io->io_Device);
    if (driver == nullptr) {
        Refuse(io, IOERR_OPENFAIL);
        return;
    }
    driver->BeginIO(io);
}

// A request still with its driver is taken back before it goes away.
void Settle(IORequest* io)
{
    if (io->io_Device != nullptr && InProgress(io)) {
        AbortIO(io);
        WaitIO(io);
    }
}

} // namespace

void ReplyIORequest(IORequest* io)
{
    if (io == nullptr) {
        return;
    }
    if ((io->io_Flags & IOF_QUICK) != 0 || io->io_Message.mn_ReplyPort == nullptr) {
        exec_private::StoreNodeType(io->io_Message.mn_Node, NT_REPLYMSG);
        return;
    }
    ReplyMsg(&io->io_Message);
}

IORequest* CreateIORequest(MsgPort* port, ULONG size)
{
    if (port == nullptr) {
        return nullptr;
    }
    auto* io = static_cast<IORequest*>(AllocVec(std::max(size, kSmallestRequest), MEMF_CLEAR));
    if (io == nullptr) {
        return nullptr;
    }
    new (io) IORequest;
    io->io_Message.mn_ReplyPort = port;
    io->io_Message.mn_Length = static_cast<UWORD>(std::min<ULONG>(size, 0xFFFF));
    return io;
}

void DeleteIORequest(IORequest* io)
{
    if (io == nullptr) {
        return;
    }
    Settle(io);
    FreeVec(io);
}

BYTE OpenDevice(CONST_STRPTR name, ULONG unit, IORequest* io, ULONG flags)
{
    if (io == nullptr) {
        return IOERR_OPENFAIL;
    }
    if (TimerDeviceInit != nullptr) {
        TimerDeviceInit();
    }
    Device* device = exec_private::FindDevice(name);
    DeviceDriver* driver = exec_private::DriverOf(device);
    io->io_Device = nullptr;
    if (driver == nullptr) {
        io->io_Error = IOERR_OPENFAIL;
        return IOERR_OPENFAIL;
    }
    io->io_Error = 0;
    BYTE error = driver->Open(io, unit, flags);
    if (error != 0) {
        io->io_Error = error;
        return error;
    }
    io->io_Device = device;
    exec_private::CountDeviceOpen(device, +1);
    return 0;
}

void CloseDevice(IORequest* io)
{
    if (io == nullptr || io->io_Device == nullptr) {
        return;
    }
    Settle(io);
    if (DeviceDriver* driver = exec_private::DriverOf(io->io_Device)) {
        driver->Close(io);
        exec_private::CountDeviceOpen(io->io_Device, -1);
    }
    io->io_Device = nullptr;
    io->io_Unit = nullptr;
}

void SendIO(IORequest* io)
{
    if (io != nullptr) {
        Begin(io, 0);
    }
}

BYTE DoIO(IORequest* io)
{
    if (io == nullptr) {
        return IOERR_NOCMD;
    }
    Begin(io, IOF_QUICK);
    return WaitIO(io);
}

IORequest* CheckIO(IORequest* io)
{
    if (io == nullptr || InProgress(io)) {
        return nullptr;
    }
    return io;
}

BYTE WaitIO(IORequest* io)
{
    if (io == nullptr) {
        return IOERR_NOCMD;
    }
    MsgPort* port = io->io_Message.mn_ReplyPort;
    while (InProgress(io)) {
        if (port != nullptr && port->mp_SigTask == FindTask(nullptr)) {
            Wait(1UL << port->mp_SigBit);
        } else {
            // Only the port's task receives its signal; anyone else looks again shortly.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (port != nullptr && (io->io_Flags & IOF_QUICK) == 0) {
        exec_private::RemoveMessage(port, &io->io_Message);
    }
    return io->io_Error;
}

void AbortIO(IORequest* io)
{
    if (io == nullptr || !InProgress(io)) {
        return;
    }
    if (DeviceDriver* driver = exec_private::DriverOf(io->io_Device)) {
        driver->AbortIO(io);
    }
}
