// Aboutbox.mcc: a window of its application that shows the application's texts and
// closes itself with its close gadget.
#include "gadget_window.h"

#include <mcc/aboutbox.h>

namespace {

TEST(Aboutbox, ShowsTheApplicationsTextsAndClosesOnItsCloseGadget)
{
    // Made alone first, then handed to the application as a SubWindow, so disposing the
    // application at the end disposes it too.
    Object* about =
        MUI_NewObject(MUIC_Aboutbox, MUIA_Window_ID, MAKE_ID('H', 'R', 'L', '2'), TAG_DONE);
    ASSERT_NE(about, nullptr) << "Aboutbox.mcc is found in the drawer";
    Object* app = MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Harmorel",
                                MUIA_Application_Description, "A small music studio",
                                MUIA_Application_Author, "The Harmorel team",
                                MUIA_Application_Version, "$VER: Harmorel 1.0 (04.07.20)",
                                MUIA_Application_Base, "ABOUTTEST", SubWindow, about, TAG_DONE);
    ASSERT_NE(app, nullptr);
    SetAttrs(about, MUIA_Window_Open, TRUE, TAG_DONE);
    MuiTestProcess(app);
    IPTR open = FALSE;
    GetAttr(MUIA_Window_Open, about, &open);
    ASSERT_TRUE(open);
    IPTR id = 0;
    GetAttr(MUIA_Window_ID, about, &id);
    EXPECT_EQ(id, MAKE_ID('H', 'R', 'L', '2'));

    IPTR root = 0;
    GetAttr(MUIA_Window_RootObject, about, &root);
    std::vector<std::string> shown;
    // Each member of the root group is read as text, in layout order.
    ForEachMember(reinterpret_cast<Object*>(root), [&](Object* text) {
        char buffer[256] = {};
        MuiTestGetText(text, buffer, sizeof(buffer));
        shown.emplace_back(buffer);
    });
    // The version is shown without the leading "$VER: " that MUIA_Application_Version carries.
    const std::vector<std::string> expected = {"Harmorel", "A small music studio",
                                               "The Harmorel team", "Harmorel 1.0 (04.07.20)"};
    EXPECT_EQ(shown, expected);

    // The close gadget alone closes this window after one processing pass, with no listener on
    // MUIA_Window_CloseRequest.
    ASSERT_TRUE(MuiTestCloseGadget(about));
    MuiTestProcess(app);
    GetAttr(MUIA_Window_Open, about, &open);
    EXPECT_FALSE(open);
    MUI_DisposeObject(app);
}

} // namespace
