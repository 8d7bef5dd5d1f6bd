// The window-places reader: the input is an application's ENV:<base>.windows, read when
// its windows open and written again when they close.
#include "fuzz.h"

#include <cstdio>
#include <dos/dos.h>
#include <muimaster/mui.h>
#include <string>

namespace {

constexpr ULONG idMain = MAKE_ID('M', 'A', 'I', 'N');
constexpr ULONG idTool = MAKE_ID('T', 'O', 'O', 'L');

std::string LinuxPath(const std::string& amigaPath)
{
    char path[4096];
    return ResolvePath(amigaPath.c_str(), path, sizeof path) ? std::string(path) : std::string();
}

// An application with two windows that keep their places, opened and closed once. The
// places are read once per application base, so each run has a base of its own.
void OpenAndClose(const std::string& base)
{
    Object* main = MUI_NewObject(
        MUIC_Window, MUIA_Window_Title, "Main", MUIA_Window_ID, idMain, MUIA_Window_RootObject,
        MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "Main", TAG_DONE), TAG_DONE);
    Object* tool = MUI_NewObject(
        MUIC_Window, MUIA_Window_Title, "Tool", MUIA_Window_ID, idTool, MUIA_Window_RootObject,
        MUI_NewObject(MUIC_String, MUIA_String_Contents, "x", TAG_DONE), TAG_DONE);
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Fuzz",
                                MUIA_Application_Base, base.c_str(), MUIA_Application_Window, main,
                                MUIA_Application_Window, tool, TAG_DONE);
    if (app == nullptr) {
        std::fprintf(stderr, "fuzz: no MUI application\n");
        std::abort();
    }
    SetAttrs(main, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(tool, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(tool, MUIA_Window_Open, FALSE, TAG_DONE);
    SetAttrs(main, MUIA_Window_Open, FALSE, TAG_DONE);
    MUI_DisposeObject(app);
}

// The file the writer makes, and places of every kind by hand.
void MakeSeeds(const std::string& folder)
{
    OpenAndClose("Seed");
    const std::string written = LinuxPath("ENV:Seed.windows");
    fuzz::WriteFile(folder + "/written", fuzz::ReadFile(written));
    std::remove(written.c_str());
    fuzz::WriteSeeds(folder, {
                                 {"both", "4d41494e 100 80 640 480\n544f4f4c -20 -30 200 150\n"},
                                 {"damaged", "4d41494e 100 80 640\n544f4f4c x 0 1 1\n"},
                                 {"no-id", "0 0 0 10 10\n4d41494e 0 0 0 0\n"},
                             });
}

} // namespace

HARMOREL_FUZZ_SEEDS(MakeSeeds);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static unsigned long run = 0;
    const std::string base = "Fuzz" + std::to_string(++run);
    const std::string path = LinuxPath("ENV:" + base + ".windows");
    if (path.empty() || !fuzz::WriteFile(path, data, size)) {
        return 0;
    }
    OpenAndClose(base);
    std::remove(path.c_str());
    return 0;
}
