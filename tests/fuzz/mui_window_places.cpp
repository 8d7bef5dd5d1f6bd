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

constexpr CONST_STRPTR kBase = "Fuzz";

struct Windows {
    Object* app = nullptr;
    Object* main = nullptr;
    Object* tool = nullptr;
};

// An application with two windows that keep their places, made once: Qt runs for the
// whole process, and the places are read anew each time a window opens.
Windows& TheWindows()
{
    static Windows w = [] {
        Windows made;
        made.main = MUI_NewObject(
            MUIC_Window, MUIA_Window_Title, "Main", MUIA_Window_ID, idMain, MUIA_Window_RootObject,
            MUI_NewObject(MUIC_Text, MUIA_Text_Contents, "Main", TAG_DONE), TAG_DONE);
        made.tool = MUI_NewObject(
            MUIC_Window, MUIA_Window_Title, "Tool", MUIA_Window_ID, idTool, MUIA_Window_RootObject,
            MUI_NewObject(MUIC_String, MUIA_String_Contents, "x", TAG_DONE), TAG_DONE);
        made.app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Fuzz",
                                 MUIA_Application_Base, kBase, MUIA_Application_Window, made.main,
                                 MUIA_Application_Window, made.tool, TAG_DONE);
        if (made.app == nullptr) {
            std::fprintf(stderr, "fuzz: no MUI application\n");
            std::abort();
        }
        return made;
    }();
    return w;
}

// The windows opened, which reads the places, and closed, which writes them; then one
// round of the program's input loop serves what that left to the toolkit, as it would
// between two of the user's actions (else it piles up from input to input).
void OpenAndClose()
{
    const Windows& w = TheWindows();
    SetAttrs(w.main, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(w.tool, MUIA_Window_Open, TRUE, TAG_DONE);
    SetAttrs(w.tool, MUIA_Window_Open, FALSE, TAG_DONE);
    SetAttrs(w.main, MUIA_Window_Open, FALSE, TAG_DONE);
    ULONG signals = 0;
    DoMethod(w.app, MUIM_Application_NewInput, &signals);
}

const std::string& PlacesPath()
{
    static const std::string path = LinuxPath(std::string("ENV:") + kBase + ".windows");
    return path;
}

// The file the writer makes, and places of every kind by hand.
void MakeSeeds(const std::string& folder)
{
    std::remove(PlacesPath().c_str());
    OpenAndClose();
    fuzz::WriteFile(folder + "/written", fuzz::ReadFile(PlacesPath()));
    std::remove(PlacesPath().c_str());
    fuzz::WriteSeeds(folder, {
                                 {"both", "4d41494e 100 80 640 480\n544f4f4c -20 -30 200 150\n"},
                                 {"damaged", "4d41494e 100 80 640\n544f4f4c x 0 1 1\n"},
                                 {"no-id", "0 0 0 10 10\n4d41494e 0 0 0 0\n"},
                             });
}

} // namespace

HARMOREL_FUZZ_SEEDS(MakeSeeds);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheWindows();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (PlacesPath().empty() || !fuzz::WriteFile(PlacesPath(), data, size)) {
        return 0;
    }
    OpenAndClose();
    return 0;
}
