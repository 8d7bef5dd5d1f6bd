/*
 * Builds a window titled "Test" around `root`, with one optional extra window tag, inside an
 * application whose title and base are "Muitest", then opens the window; if the application cannot
 * be made, both pointers come back null.
 */
#include "recorder.h"

TestApp OpenTestApp(Object* root, IPTR extraWindowTag, IPTR extraWindowValue)
{
    TestApp test;
    test.window = MUI_NewObject(MUIC_Window, MUIA_Window_Title, "Test", MUIA_Window_RootObject,
                                root, extraWindowTag, extraWindowValue, TAG_DONE);
    test.app =
        MUI_NewObject(MUIC_Application, MUIA_Application_Title, "Muitest", MUIA_Application_Base,
                      "Muitest", MUIA_Application_Window, test.window, TAG_DONE);
    if (test.app == nullptr) {
        test.window = nullptr;
        return test;
    }
    SetAttrs(test.window, MUIA_Window_Open, TRUE, TAG_DONE);
    return test;
}
