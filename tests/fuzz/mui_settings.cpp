// The MUI settings reader (MUIM_Application_Load): the input is a settings file, loaded
// into an open window of gadgets that keep their values under MUIA_ExportID.
#include "fuzz.h"

#include <cstdio>
#include <muimaster/mui.h>
#include <string>

namespace {

// Each gadget's export id; the hand-made seeds begin each line with one of these numbers, 1 to 4.
constexpr ULONG idText = 1;
constexpr ULONG idChoice = 2;
constexpr ULONG idLevel = 3;
constexpr ULONG idCount = 4;

// The null ends the cycle's list, so it has three entries; index 2, "High", is the one the changed
// seed picks.
CONST_STRPTR entries[] = {"Off", "Low", "High", nullptr};

struct Gadgets {
    Object* app = nullptr;
    Object* text = nullptr;
    Object* choice = nullptr;
    Object* level = nullptr;
    Object* count = nullptr;
};

// Made once: Qt runs for the whole process.
Gadgets& TheWindow()
{
    // The lambda runs once, on the first call, so every input loads into the same gadgets and
    // their values carry over from input to input.
    static Gadgets g = [] {
        Gadgets made;
        made.text =
            MUI_NewObject(MUIC_String, MUIA_ExportID, idText, MUIA_String_MaxLen, 80, TAG_DONE);
        made.choice = MUI_NewObject(MUIC_Cycle, MUIA_ExportID, idChoice, MUIA_Cycle_Entries,
                                    entries, TAG_DONE);
        // The slider takes -64 to 64; the changed seed's -17 lies inside that range.
        made.level = MUI_NewObject(MUIC_Slider, MUIA_ExportID, idLevel, MUIA_Numeric_Min, -64,
                                   MUIA_Numeric_Max, 64, TAG_DONE);
        made.count = MUI_NewObject(MUIC_Numericbutton, MUIA_ExportID, idCount, MUIA_Numeric_Max,
                                   1000, TAG_DONE);
        Object* window =
            MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Fuzz", MUIA_Window_RootObject,
                          MUI_NewObject(MUIC_Group, Child, made.text, Child, made.choice, Child,
                                        made.level, Child, made.count, TAG_DONE),
                          TAG_DONE);
        made.app =
            MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Fuzz", MUIA_Application_Base,
                          "Fuzz", MUIA_Application_Window, window, TAG_DONE);
        // Only the application is checked, and every input needs it, so the process stops rather
        // than run without it.
        if (made.app == nullptr) {
            std::fprintf(stderr, "fuzz: no MUI application\n");
            std::abort();
        }
        // The window is opened last, after the application holds it, so each load lands on open
        // gadgets.
        SetAttrs(window, MUIA_Window_Open, TRUE, TAG_DONE);
        return made;
    }();
    return g;
}

// Files the writer makes (MUIM_Application_Save), and damaged ones.
void MakeSeeds(const std::string& folder)
{
    Gadgets& g = TheWindow();
    auto save = [&](const char* name) {
        const std::string path = folder + "/" + name;
        DoMethod(g.app, MUIM_Application_Save, path.c_str());
    };
    // Saved before any change, so this seed holds the gadgets' starting values.
    save("defaults");
    SetAttrs(g.text, MUIA_String_Contents, "Sounds/Default/Fx 03.wav", TAG_DONE);
    SetAttrs(g.choice, MUIA_Cycle_Active, 2, TAG_DONE);
    SetAttrs(g.level, MUIA_Numeric_Value, -17, TAG_DONE);
    SetAttrs(g.count, MUIA_Numeric_Value, 999, TAG_DONE);
    save("changed");
    // The other three gadgets keep their changed values; only the text differs from the changed
    // seed.
    SetAttrs(g.text, MUIA_String_Contents, "back\\slash\nnew line", TAG_DONE);
    save("escaped");
    // Files the writer would not make: one whose ids carry the wrong value kinds, and one with no
    // header line.
    fuzz::WriteSeeds(folder,
                     {
                         {"kinds-swapped",
                          "HARMOREL-MUI-SETTINGS 1\n1 N 5\n2 T High\n3 N 9223372036854775807\n"},
                         {"no-header", "1 T text\n"},
                     });
}

} // namespace

HARMOREL_FUZZ_SEEDS(MakeSeeds);

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TheWindow();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built once; every input overwrites the same file.
    static const std::string path = fuzz::ScratchFolder() + "/input.settings";
    // An input that cannot be written is passed over.
    if (!fuzz::WriteFile(path, data, size)) {
        return 0;
    }
    DoMethod(TheWindow().app, MUIM_Application_Load, path.c_str());
    return 0;
}
