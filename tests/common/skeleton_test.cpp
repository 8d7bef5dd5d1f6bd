// The object skeleton and the shared handlers, on a probe class made with them on top
// of a small superclass that can refuse and answers fixed sizes.
#include <atomic>
#include <common/sharedmethods.h>
#include <common/skeleton.h>
#include <gtest/gtest.h>
#include <muimaster/mui.h>
#include <string>
#include <support/wait_for.h>
#include <vector>

namespace {

// The probe's own tags and methods take values of this test's choosing; the superclass reads
// kBaseRefuse and MUIA_FillArea only at OM_NEW, while the probe hands kProbeWidth and kProbeHeight
// to its initTag hook.
constexpr Tag kBaseRefuse = 0x7F200001; // I: the superclass refuses the object
constexpr Tag kBaseFill = 0x7F200002;   // G: the MUIA_FillArea the superclass was given
constexpr Tag kBaseOwn = 0x7F200003;    // G: 77, an attribute of the superclass's own
constexpr Tag kProbeWidth = 0x7F200010; // I
constexpr Tag kProbeHeight = 0x7F200011;
// Method IDs that ProbeDispatcher sends to PlayProcess and StopProcess.
constexpr IPTR kProbePlay = 0xFF94;
constexpr IPTR kProbeStop = 0xFF95;

// Fixed answers show whether a shared handler reached the superclass: MUIM_Cleanup through
// CleanupSuper comes back as 7, while the test expects MUIM_Draw through DrawSuper to give 0
// rather than 5.
constexpr IPTR kBaseDrawAnswer = 5;
constexpr IPTR kBaseCleanupAnswer = 7;
// In MUI_MinMax order this is MinWidth 10, MinHeight 20, MaxWidth 300, MaxHeight 400, DefWidth 50,
// DefHeight 60.
constexpr MUI_MinMax kBaseSizes = {10, 20, 300, 400, 50, 60};

// ---- the superclass ----------------------------------------------------------------

struct BaseData {
    // The MUIA_FillArea seen at OM_NEW, or 99 when the tag was absent, so a FALSE passed by the
    // skeleton can be told from no tag at all.
    IPTR fill;
};

IPTR BaseDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    // The superclass chain builds the object first; a refusal then disposes it through this class
    // with CoerceMethod, so the chain frees what it made, and the 0 returned marks OM_NEW as
    // failed.
    case OM_NEW: {
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
        if (made == nullptr) {
            return 0;
        }
        if (GetTagData(kBaseRefuse, FALSE, tags)) {
            CoerceMethod(cl, made, OM_DISPOSE);
            return 0;
        }
        InstData<BaseData>(cl, made)->fill = GetTagData(MUIA_FillArea, 99, tags);
        return reinterpret_cast<IPTR>(made);
    }
    // Only kBaseFill and kBaseOwn are answered here with TRUE; any other attribute goes on up to
    // MUIC_Area.
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        if (get->opg_AttrID == kBaseFill) {
            *get->opg_Storage = InstData<BaseData>(cl, obj)->fill;
            return TRUE;
        }
        if (get->opg_AttrID == kBaseOwn) {
            *get->opg_Storage = 77;
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    // The whole record is overwritten rather than added to, so what the probe reports depends only
    // on kBaseSizes and its fixed sizes, even when the caller's record was never set.
    case MUIM_AskMinMax:
        *reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo = kBaseSizes;
        return 0;
    case MUIM_Draw:
        return kBaseDrawAnswer;
    case MUIM_Cleanup:
        return kBaseCleanupAnswer;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

// ---- the probe: a class of the skeleton ---------------------------------------------

constexpr LibraryOpen kProbeLibraries[] = {{"cairo.library", 7}, {"camd.library", 50}};
// One slot per entry of kProbeLibraries, handed to the skeleton through the row's bases.
Library* probeBases[std::size(kProbeLibraries)];
// The tests see each field: fill FALSE arrives as the superclass's MUIA_FillArea, poolCount 2
// shows as two more pools in use, and processName becomes the process object's MUIA_Process_Name.
const ClassRow kProbeRow = {.fill = FALSE,
                            .poolCount = 2,
                            .puddleSize = 1000,
                            .threshSize = 500,
                            .libraries = kProbeLibraries,
                            .libraryCount = std::size(kProbeLibraries),
                            .bases = probeBases,
                            .processName = "Probeplayer",
                            .stackSize = 1000};

// A member with a constructor and a destructor of its own, counted.
std::atomic<int> liveMembers{0};
// liveMembers rises and falls with each instance, so a test can tell whether the instance record
// is constructed at OM_NEW and destroyed at OM_DISPOSE; names holds "first" only if its
// initializer ran, and deleted copying keeps the count honest.
struct CountedMember {
    CountedMember() { ++liveMembers; }
    ~CountedMember() { --liveMembers; }
    CountedMember(const CountedMember&) = delete;
    CountedMember& operator=(const CountedMember&) = delete;
    std::vector<std::string> names{"first"};
};

struct ProbeData {
    APTR pool;
    LONG fixedWidth;
    ULONG fixedHeight;
    Object* process;
    APTR secondPool;
    CountedMember member;
};

// Cleared in each SetUp; every hook appends one line.
std::vector<std::string> steps; // what the probe's steps saw, in order
// Set by ProbeBody on the process's task and polled by the test thread, hence atomic.
std::atomic<bool> bodyRunning{false};
// Stays -1 until a body passes its wait.
std::atomic<int> cairoOpensAtBodyEnd{-1};

// Opening the library itself adds one to lib_OpenCnt, so subtracting one gives the opens held
// elsewhere; -1 means it could not be opened.
int OpenCount(CONST_STRPTR name)
{
    Library* library = OpenLibrary(name, 0);
    if (library == nullptr) {
        return -1;
    }
    const int count = library->lib_OpenCnt - 1;
    CloseLibrary(library);
    return count;
}

// "pools" only when both pool fields are set.
std::string State(const ProbeData* data)
{
    return std::string(data->pool && data->secondPool ? "pools" : "no pools") +
           (data->process ? ", process" : ", no process") + ", cairo opened " +
           std::to_string(OpenCount("cairo.library"));
}

// The member pointers tell the skeleton where to keep the pools and the process; each hook records
// the object's state at its step.
const ClassParts<ProbeData> kProbeParts = {
    .pool = &ProbeData::pool,
    .secondPool = &ProbeData::secondPool,
    .process = &ProbeData::process,
    .init = [](Class*, Object*, ProbeData* data) { steps.push_back("init: " + State(data)); },
    .initTag =
        [](ProbeData* data, const TagItem* tag) {
            // A tag is named by its offset from kProbeWidth: "tag 0" for the width, "tag 1" for
            // the height.
            steps.push_back("tag " + std::to_string(tag->ti_Tag - kProbeWidth));
            if (tag->ti_Tag == kProbeWidth) {
                data->fixedWidth = static_cast<LONG>(tag->ti_Data);
            } else if (tag->ti_Tag == kProbeHeight) {
                data->fixedHeight = static_cast<ULONG>(tag->ti_Data);
            }
        },
    .finish = [](Class*, Object*, ProbeData* data) { steps.push_back("finish: " + State(data)); },
    .beforeProcess = [](Class*, Object*,
                        ProbeData* data) { steps.push_back("before: " + State(data)); },
    .afterProcess =
        [](Class*, Object*, ProbeData* data) {
            // The member count is taken here too; the test expects 1, so the record is still alive
            // when this hook runs.
            steps.push_back("after: " + State(data) + ", members " +
                            std::to_string(liveMembers.load()));
        },
};

// Runs as MUIM_Process_Process on the process's task and blocks until CTRL-C; the tests expect it
// to end after kProbeStop or DisposeObject, and it records cairo's open count at that moment.
IPTR ProbeBody(Class*, Object*, Msg)
{
    bodyRunning = true;
    Wait(SIGBREAKF_CTRL_C);
    cairoOpensAtBodyEnd = OpenCount("cairo.library");
    bodyRunning = false;
    return 0;
}

IPTR ProbeDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return SkeletonNew(cl, obj, msg, kProbeRow, kProbeParts);
    case OM_DISPOSE:
        return SkeletonDispose(cl, obj, msg, kProbeRow, kProbeParts);
    case OM_GET:
        return GetVersionAttr(cl, obj, msg);
    case MUIM_AskMinMax:
        // The template arguments name the fields that hold the fixed width and height.
        return AskMinMaxFixed<&ProbeData::fixedWidth, &ProbeData::fixedHeight>(cl, obj, msg);
    case MUIM_Draw:
        return DrawSuper(cl, obj, msg);
    case MUIM_Cleanup:
        return CleanupSuper(cl, obj, msg);
    case kProbePlay:
        return PlayProcess<&ProbeData::process>(cl, obj, msg);
    case kProbeStop:
        return StopProcess<&ProbeData::process>(cl, obj, msg);
    case MUIM_Process_Process:
        return ProbeBody(cl, obj, msg);
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

// Both classes are made once for the suite; the probe subclasses base through its MUI_CustomClass
// pointer.
class Skeleton : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        base = MUI_CreateCustomClass(nullptr, MUIC_Area, nullptr, sizeof(BaseData), BaseDispatcher);
        probe = MUI_CreateCustomClass(nullptr, nullptr, base, sizeof(ProbeData), ProbeDispatcher);
    }
    static void TearDownTestSuite()
    {
        MUI_DeleteCustomClass(probe);
        MUI_DeleteCustomClass(base);
    }
    // Takes the counts that ExpectNothingLeft later compares against.
    void SetUp() override
    {
        ASSERT_NE(probe, nullptr);
        steps.clear();
        pools = ExecPoolsInUse();
        cairo = OpenCount("cairo.library");
        camd = OpenCount("camd.library");
    }
    // TAG_DONE is added here, so callers pass only tag and value pairs.
    template <typename... Tags> Object* NewProbe(Tags... tags)
    {
        return NewObject(probe->mcc_Class, nullptr, tags..., TAG_DONE);
    }
    void ExpectNothingLeft(const char* when)
    {
        EXPECT_EQ(ExecPoolsInUse(), pools) << when;
        EXPECT_EQ(OpenCount("cairo.library"), cairo) << when;
        EXPECT_EQ(OpenCount("camd.library"), camd) << when;
    }
    static MUI_CustomClass* base;
    static MUI_CustomClass* probe;
    std::size_t pools = 0;
    int cairo = 0;
    int camd = 0;
};

MUI_CustomClass* Skeleton::base = nullptr;
MUI_CustomClass* Skeleton::probe = nullptr;

TEST_F(Skeleton, ConstructorAndDestructorTakeTheirStepsInOrder)
{
    // The TAG_IGNORE in between must not reach initTag: only "tag 0" and "tag 1" are expected.
    Object* obj = NewProbe(kProbeWidth, 5, TAG_IGNORE, 0, kProbeHeight, 6);
    ASSERT_NE(obj, nullptr);
    // The object's own cairo open is already held when init runs.
    const std::string open = std::to_string(cairo + 1);
    const std::vector<std::string> made = {"init: pools, no process, cairo opened " + open, "tag 0",
                                           "tag 1", "finish: pools, process, cairo opened " + open};
    EXPECT_EQ(steps, made);
    EXPECT_EQ(liveMembers, 1);
    EXPECT_EQ(InstData<ProbeData>(probe->mcc_Class, obj)->member.names.at(0), "first")
        << "the record's members are constructed";
    EXPECT_EQ(ExecPoolsInUse(), pools + 2);
    EXPECT_EQ(OpenCount("camd.library"), camd + 1);
    // Preset to 99, the superclass's default, so reading 0 proves the row's FALSE arrived.
    IPTR fill = 99;
    GetAttr(kBaseFill, obj, &fill);
    EXPECT_EQ(fill, IPTR{FALSE}) << "the superclass gets the row's fill";
    Object* process = InstData<ProbeData>(probe->mcc_Class, obj)->process;
    IPTR name = 0;
    GetAttr(MUIA_Process_Name, process, &name);
    EXPECT_STREQ(reinterpret_cast<CONST_STRPTR>(name), "Probeplayer");
    // Preset to 1 so that 0 proves the getter wrote it.
    IPTR task = 1;
    GetAttr(MUIA_Process_Task, process, &task);
    EXPECT_EQ(task, 0U) << "made, not started";

    steps.clear();
    DisposeObject(obj);
    // "members 1" in the after step shows the record is destroyed only once the hooks have run.
    const std::vector<std::string> disposed = {"before: pools, process, cairo opened " + open,
                                               "after: pools, no process, cairo opened " + open +
                                                   ", members 1"};
    EXPECT_EQ(steps, disposed);
    EXPECT_EQ(liveMembers, 0) << "the record's members are destroyed with the object";
    ExpectNothingLeft("after the disposal");
}

TEST_F(Skeleton, ObjectsShareTheClassBasesAndEachClosesItsOwnOpen)
{
    Object* first = NewProbe();
    Object* second = NewProbe();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Each object holds its own open: two objects, two more opens.
    EXPECT_EQ(OpenCount("cairo.library"), cairo + 2);
    DisposeObject(first);
    EXPECT_EQ(OpenCount("cairo.library"), cairo + 1) << "the library stays open for the other";
    DisposeObject(second);
    ExpectNothingLeft("after both disposals");
}

TEST_F(Skeleton, ARefusedSuperclassYieldsNullAndLeavesNothingBehind)
{
    // No init step runs, so OM_NEW must fail before the record is set up.
    EXPECT_EQ(NewProbe(kBaseRefuse, TRUE, kProbeWidth, 5), nullptr);
    EXPECT_TRUE(steps.empty()) << "no step of the class ran";
    EXPECT_EQ(liveMembers, 0) << "no record was constructed";
    ExpectNothingLeft("after the refusal");
}

TEST_F(Skeleton, AskMinMaxAddsTheWholeFixedSizes)
{
    struct Case {
        const char* name;
        LONG width;
        ULONG height;
        LONG addWidth;
        LONG addHeight;
    };
    // For the third case, MinWidth is 10 + 0x10064 = 0x1006E; cutting the width to 16 bits would
    // give 10 + 0x64 = 0x6E instead.
    const Case cases[] = {
        {"no fixed size", 0, 0, 0, 0},
        {"a fixed width of 100", 100, 0, 100, 0},
        {"a long clip is not cut to 16 bits", 0x10064, 0x20003, 0x10064, 0x20003},
        {"wider than a 16-bit sum", 0xFFFF, 0, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        Object* obj = NewProbe(kProbeWidth, c.width, kProbeHeight, c.height);
        ASSERT_NE(obj, nullptr) << c.name;
        // Left unset on purpose: the superclass overwrites all of it.
        MUI_MinMax sizes;
        EXPECT_EQ(DoMethod(obj, MUIM_AskMinMax, &sizes), 0U) << c.name;
        EXPECT_EQ(sizes.MinWidth, kBaseSizes.MinWidth + c.addWidth) << c.name;
        EXPECT_EQ(sizes.DefWidth, kBaseSizes.DefWidth + c.addWidth) << c.name;
        EXPECT_EQ(sizes.MaxWidth, kBaseSizes.MaxWidth + c.addWidth) << c.name;
        EXPECT_EQ(sizes.MinHeight, kBaseSizes.MinHeight + c.addHeight) << c.name;
        EXPECT_EQ(sizes.DefHeight, kBaseSizes.DefHeight + c.addHeight) << c.name;
        EXPECT_EQ(sizes.MaxHeight, kBaseSizes.MaxHeight + c.addHeight) << c.name;
        DisposeObject(obj);
    }
}

TEST_F(Skeleton, SharedHandlersAnswerAsTheSuperclassOrTheirOwn)
{
    Object* obj = NewProbe();
    ASSERT_NE(obj, nullptr);
    IPTR version = 99;
    IPTR revision = 99;
    IPTR own = 0;
    GetAttr(MUIA_Version, obj, &version);
    GetAttr(MUIA_Revision, obj, &revision);
    EXPECT_EQ(version, 1U);
    EXPECT_EQ(revision, 0U);
    EXPECT_EQ(GetAttr(kBaseOwn, obj, &own), ULONG{TRUE}) << "other attributes reach the superclass";
    EXPECT_EQ(own, 77U);
    // 0 rather than kBaseDrawAnswer.
    EXPECT_EQ(DoMethod(obj, MUIM_Draw, MADF_DRAWOBJECT), 0U);
    EXPECT_EQ(DoMethod(obj, MUIM_Cleanup), kBaseCleanupAnswer);
    DisposeObject(obj);
}

TEST_F(Skeleton, PlayStartsTheBodyAndStopEndsIt)
{
    Object* obj = NewProbe();
    ASSERT_NE(obj, nullptr);
    // No process is running yet; the stop must be harmless.
    DoMethod(obj, kProbeStop); // nothing runs: nothing happens
    DoMethod(obj, kProbePlay);
    // WaitFor polls, since the body starts on another task.
    ASSERT_TRUE(testsupport::WaitFor([] { return bodyRunning.load(); }));
    DoMethod(obj, kProbeStop);
    EXPECT_TRUE(testsupport::WaitFor([] { return !bodyRunning.load(); }));
    DisposeObject(obj);
}

TEST_F(Skeleton, DisposalEndsARunningBodyBeforeTheLibrariesClose)
{
    Object* obj = NewProbe();
    ASSERT_NE(obj, nullptr);
    cairoOpensAtBodyEnd = -1;
    DoMethod(obj, kProbePlay);
    ASSERT_TRUE(testsupport::WaitFor([] { return bodyRunning.load(); }));
    // The body is still blocked in its wait here; disposal must end it before returning.
    DisposeObject(obj);
    EXPECT_FALSE(bodyRunning.load());
    // cairo + 1 shows the body ended while the object still held its open, before the libraries
    // closed.
    EXPECT_EQ(cairoOpensAtBodyEnd.load(), cairo + 1) << "the object's open was still held";
    ExpectNothingLeft("after the disposal");
}

} // namespace
