// The about window belongs to the outside class Aboutbox.mcc; the texts it shows are
// the application's.
#include <mcc/aboutbox.h>
#include <studio/studio.h>

Object* MakeAboutWindow()
{
    return MUI_NewObject(MUIC_Aboutbox, MUIA_Window_ID, MAKE_ID('H', 'R', 'L', '2'), TAG_DONE);
}
