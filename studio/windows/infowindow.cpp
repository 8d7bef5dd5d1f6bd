// The window that asks the user to wait while the instruments load at start-up.
#include "windowparts.h"

#include <studio/studio.h>

Object* MakeInfoWindow()
{
    Object* root = MUI_NewObject(
        MUIC_Group, Child,
        MUI_NewObject(MUIC_Dtpic, MUIA_Dtpic_Name, "toolbar/Harmorel.png", TAG_DONE), Child,
        MUI_NewObject(MUIC_Text, MUIA_Text_Contents,
                      "The piano keyboard\nand the drums have to be loaded.\nThis takes a little "
                      "moment ...",
                      TAG_DONE),
        TAG_DONE);
    return MakeWindow("Info", MAKE_ID('H', 'R', 'L', '8'), root);
}
