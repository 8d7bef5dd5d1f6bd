/*
 * Sets up every class-library test: the program drawer becomes TEST_DRAWER and debug output is
 * captured. If no Area.mui class is found, EnsureAreaClass makes one under ROOTCLASS whose
 * dispatcher hands every message to the superclass, and keeps it in areaStandIn. RemoveAreaStandIn
 * frees only the class held there, so an Area.mui found through FindClass that was not made here
 * is never freed.
 */
#include "test_drawer.h"

#include <dlfcn.h>
#include <dos/dos.h>

namespace {

constexpr CONST_STRPTR kAreaClass = "Area.mui";
Class* areaStandIn = nullptr;

IPTR PassOn(Class* cl, Object* obj, Msg msg)
{
    return DoSuperMethodA(cl, obj, msg);
}

} // namespace

std::string MuiPath(const char* fileName)
{
    return std::string(TEST_DRAWER) + "/mui/" + fileName;
}

bool MappedInProcess(const char* fileName)
{
    void* handle = dlopen(MuiPath(fileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

void EnsureAreaClass()
{
    if (FindClass(kAreaClass) != nullptr) {
        return;
    }
    areaStandIn = MakeClass(kAreaClass, ROOTCLASS, nullptr, 0, 0);
    ASSERT_NE(areaStandIn, nullptr);
    areaStandIn->cl_Dispatcher = PassOn;
    AddClass(areaStandIn);
}

bool RemoveAreaStandIn()
{
    if (areaStandIn == nullptr || FindClass(kAreaClass) != areaStandIn) {
        return false;
    }
    if (!FreeClass(areaStandIn)) {
        return false;
    }
    areaStandIn = nullptr;
    return true;
}

void DrawerTest::SetUp()
{
    SetProgramDrawer(TEST_DRAWER);
    EnsureAreaClass();
    DebugCaptureStart();
}

void DrawerTest::TearDown()
{
    DebugCaptureStop();
}
