// exec: tasks and signals, message ports, IO requests and devices, memory pools,
// the library registry and the debug output.
#pragma once

#include <exec/types.h>
#include <functional>
#include <string>

// ---- Nodes and lists -------------------------------------------------------
struct Node {
    Node* ln_Succ = nullptr;
    Node* ln_Pred = nullptr;
    UBYTE ln_Type = 0;
    BYTE ln_Pri = 0;
    char* ln_Name = nullptr;
};

struct MinNode {
    MinNode* mln_Succ = nullptr;
    MinNode* mln_Pred = nullptr;
};

struct List {
    Node* lh_Head = nullptr;
    Node* lh_Tail = nullptr;
    Node* lh_TailPred = nullptr;
};

struct MinList {
    MinNode* mlh_Head = nullptr;
    MinNode* mlh_Tail = nullptr;
    MinNode* mlh_TailPred = nullptr;
};

// ---- Tasks and signals -----------------------------------------------------
constexpr ULONG SIGBREAKB_CTRL_C = 12;
constexpr ULONG SIGBREAKB_CTRL_D = 13;
constexpr ULONG SIGBREAKB_CTRL_E = 14;
constexpr ULONG SIGBREAKB_CTRL_F = 15;
constexpr ULONG SIGBREAKF_CTRL_C = 1UL << SIGBREAKB_CTRL_C; // 0x1000
constexpr ULONG SIGBREAKF_CTRL_D = 1UL << SIGBREAKB_CTRL_D; // 0x2000
constexpr ULONG SIGBREAKF_CTRL_E = 1UL << SIGBREAKB_CTRL_E;
constexpr ULONG SIGBREAKF_CTRL_F = 1UL << SIGBREAKB_CTRL_F;

struct TaskPrivate;

// Every thread is a task; the record is made on the thread's first FindTask(NULL).
struct Task {
    Node tc_Node;
    APTR tc_UserData = nullptr;
    TaskPrivate* tc_Private = nullptr;
};

Task* FindTask(CONST_STRPTR name); // NULL: the caller's own task
BYTE AllocSignal(BYTE signalNum);  // -1: any free bit (16..31); result -1 when none is free
void FreeSignal(BYTE signalNum);
void Signal(Task* task, ULONG signalSet);
ULONG Wait(ULONG signalSet); // returns the awaited signals that arrived, and clears them
ULONG SetSignal(ULONG newSignals, ULONG signalSet); // returns the old signals

// A thread that is a task from its first instruction: the task record exists when
// CreateTaskThread returns, so others can signal it at once.
Task* CreateTaskThread(CONST_STRPTR name, void (*entry)(void* arg), void* arg);
// Waits until the thread's entry has returned, then releases its task record.
void JoinTaskThread(Task* task);

// Lets a task's Wait run another loop (the GUI's) in place of sleeping. Block must
// return once ready() is true; Wake may be called from any thread. Wake is called
// with the task's signal lock held, so it must only post a wake-up and never call
// back into exec; after SetTaskWaiter(task, NULL) returns, no Wake is running.
struct TaskWaiter {
    virtual ~TaskWaiter() = default;
    virtual void Block(const std::function<bool()>& ready) = 0;
    virtual void Wake() = 0;
};
void SetTaskWaiter(Task* task, TaskWaiter* waiter); // NULL restores the plain wait

// SIGINT and SIGTERM of the process arrive at `task` as CTRL-C from then on; NULL
// gives both signals back their default action.
void ExecBreakSignalsToTask(Task* task);

// ---- Message ports ---------------------------------------------------------
constexpr UBYTE NT_MESSAGE = 5;
constexpr UBYTE NT_FREEMSG = 6;
constexpr UBYTE NT_REPLYMSG = 7;
constexpr UBYTE NT_MSGPORT = 4;

struct MsgPort;

struct Message {
    Node mn_Node;
    MsgPort* mn_ReplyPort = nullptr;
    UWORD mn_Length = 0;
};

struct MsgPortPrivate;

struct MsgPort {
    Node mp_Node;
    UBYTE mp_Flags = 0;
    UBYTE mp_SigBit = 0;
    Task* mp_SigTask = nullptr;
    MsgPortPrivate* mp_Private = nullptr;
};

MsgPort* CreateMsgPort(); // signals the creating task on arrival
void DeleteMsgPort(MsgPort* port);
void PutMsg(MsgPort* port, Message* message);
Message* GetMsg(MsgPort* port);
void ReplyMsg(Message* message);
Message* WaitPort(MsgPort* port); // the first message, left on the port

// ---- IO requests and devices -----------------------------------------------
constexpr UWORD CMD_INVALID = 0;
constexpr UWORD CMD_RESET = 1;
constexpr UWORD CMD_READ = 2;
constexpr UWORD CMD_WRITE = 3;
constexpr UWORD CMD_NONSTD = 9;
constexpr UBYTE IOF_QUICK = 1;
constexpr BYTE IOERR_OPENFAIL = -1;
constexpr BYTE IOERR_ABORTED = -2;
constexpr BYTE IOERR_NOCMD = -3;
constexpr BYTE IOERR_BADLENGTH = -4;

struct Device;
struct Unit;

struct IORequest {
    Message io_Message;
    Device* io_Device = nullptr;
    Unit* io_Unit = nullptr;
    UWORD io_Command = 0;
    UBYTE io_Flags = 0;
    BYTE io_Error = 0;
};

struct IOStdReq {
    IORequest io;
    ULONG io_Actual = 0;
    ULONG io_Length = 0;
    APTR io_Data = nullptr;
    ULONG io_Offset = 0;
};

// What a device of the layer implements. BeginIO either completes the request at
// once (then it calls ReplyIORequest unless IOF_QUICK is set and kept) or later, from
// any thread, with ReplyIORequest.
struct DeviceDriver {
    virtual ~DeviceDriver() = default;
    virtual BYTE Open(IORequest* io, ULONG unit, ULONG flags) = 0;
    virtual void Close(IORequest* io) = 0;
    virtual void BeginIO(IORequest* io) = 0;
    virtual void AbortIO(IORequest* io) = 0;
};
void AddDeviceDriver(CONST_STRPTR name, DeviceDriver* driver);
void ReplyIORequest(IORequest* io); // a driver's completion of a request

// The request is cleared and never smaller than the largest request of the layer's
// devices, so a size counted for the platform's 32-bit records (40 bytes for a timer
// request) still holds a whole request here. NULL without a port.
IORequest* CreateIORequest(MsgPort* port, ULONG size);
void DeleteIORequest(IORequest* io);
BYTE OpenDevice(CONST_STRPTR name, ULONG unit, IORequest* io, ULONG flags); // 0 = opened
void CloseDevice(IORequest* io);
void SendIO(IORequest* io);
BYTE DoIO(IORequest* io);
IORequest* CheckIO(IORequest* io); // the request when it is complete, else NULL
BYTE WaitIO(IORequest* io);        // waits, removes the reply from the port, io_Error
void AbortIO(IORequest* io);

// ---- Memory ----------------------------------------------------------------
constexpr ULONG MEMF_ANY = 0;
constexpr ULONG MEMF_PUBLIC = 1UL << 0;
constexpr ULONG MEMF_CLEAR = 1UL << 16; // 0x10000

APTR CreatePool(ULONG requirements, ULONG puddleSize, ULONG threshSize);
void DeletePool(APTR pool); // frees every block of the pool
void FlushPool(APTR pool);  // frees every block and keeps the pool usable
APTR AllocPooled(APTR pool, ULONG size);
void FreePooled(APTR pool, APTR memory, ULONG size);
APTR AllocVecPooled(APTR pool, ULONG size);
void FreeVecPooled(APTR pool, APTR memory);
APTR AllocVec(ULONG size, ULONG requirements);
void FreeVec(APTR memory);
// Cleared memory for a buffer that is filled soon after it is taken. One of 2 MB or
// more comes straight from the system, in huge pages where the system offers them,
// so that filling it costs a page fault every 2 MB instead of every 4 KB; a smaller
// one comes from the C heap. NULL when it is refused or `size` is 0; give it back
// with FreeLarge and the same size. A pool takes its blocks of 2 MB or more so.
APTR AllocLarge(UQUAD size);
void FreeLarge(APTR memory, UQUAD size);
// For tests: how many pool blocks are allocated now, over all pools.
std::size_t ExecPooledBlocksInUse();
// For tests: how many pools exist now.
std::size_t ExecPoolsInUse();
// For tests: from now on every pool block of `size` bytes or more is refused, as a
// system short of memory refuses it; 0 takes the refusal back.
void ExecRefusePooledFrom(std::size_t size);

// ---- Work on several processors ---------------------------------------------
// The processors this process may run on (its affinity, as taskset sets it); at
// least 1.
ULONG ExecProcessors();
// Calls work(i) once for every i below `count`, on up to `threads` threads at once
// (0: one for each of ExecProcessors()), the caller's own among them, and returns
// when every call has returned. The calls must not depend on one another's order.
// Where no further thread can be started, the caller does the rest of the work.
void ExecRunParallel(ULONG count, ULONG threads, const std::function<void(ULONG)>& work);

// ---- Libraries -------------------------------------------------------------
struct Library {
    Node lib_Node;
    UWORD lib_Version = 0;
    UWORD lib_Revision = 0;
    UWORD lib_OpenCnt = 0;
};

// Opens one of the libraries the layer provides (by name, case-insensitive) when
// its version is at least `version`; NULL otherwise.
Library* OpenLibrary(CONST_STRPTR name, ULONG version);
void CloseLibrary(Library* library);

// A device's record; the driver behind it is exec's business.
struct Device {
    Library dd_Library;
};

// For tests: make a library or a device missing (version < 0) or report another
// version; ExecResetLibraries restores the layer's own table.
void ExecSetLibraryVersion(CONST_STRPTR name, LONG version);
void ExecResetLibraries();

// ---- Debug output ----------------------------------------------------------
// The serial debug output: HARMOREL_DEBUG names it ("stderr" or a file path);
// otherwise $XDG_STATE_HOME/harmorel/debug.log (mode 0600).
void KPrintF(CONST_STRPTR format, ...) __attribute__((format(printf, 1, 2)));
// A print the user must see: to the debug output and, when that is not the terminal's
// standard error already, there too.
void KPrintUserF(CONST_STRPTR format, ...) __attribute__((format(printf, 1, 2)));
// For tests: collect what is printed from now on (also still written out).
void DebugCaptureStart();
std::string DebugCaptureTake(); // what was printed since the start; capture goes on
void DebugCaptureStop();
// For tests: the next print reads HARMOREL_DEBUG (and the default place) again.
void DebugOutputReopen();
