/*
 * Sets PROGDIR: to the test drawer and captures debug output for each class-library test, and
 * checks with the dynamic linker whether a file in mui/ is mapped.
 */
#include "test_drawer.h"

#include <dlfcn.h>
#include <dos/dos.h>

std::string MuiPath(const char* fileName)
{
    return std::string(TEST_DRAWER) + "/mui/" + fileName;
}

bool MappedInProcess(const char* fileName)
{
    // RTLD_NOLOAD never loads the file; it only succeeds if the file is already mapped. A success
    // takes a reference, so the handle is closed again below.
    void* handle = dlopen(MuiPath(fileName).c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) {
        return false;
    }
    dlclose(handle);
    return true;
}

void DrawerTest::SetUp()
{
    SetProgramDrawer(TEST_DRAWER);
    DebugCaptureStart();
}

void DrawerTest::TearDown()
{
    DebugCaptureStop();
}
