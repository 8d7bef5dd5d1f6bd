/*
 * Small constructors shared by the studio windows. Each call builds and returns a new MUI object
 * and keeps no state. SoundPathPopup takes a string object the caller made and places it inside
 * the pop-up, so callers can keep a pointer to the string for reading and notifications.
 */
#include "windowparts.h"

#include <asl/asl.h>

namespace {

// AmigaDOS pattern in which #? matches any name and the parenthesised alternatives limit the
// extension to one of the four.
constexpr CONST_STRPTR kSoundPattern = "#?.(wav|aiff|mp3|ogg)";

} // namespace

Object* Spacer()
{
    return MUI_NewObject(MUIC_Group, TAG_DONE);
}

Object* Label(CONST_STRPTR text, ULONG flags)
{
    return MUI_MakeObject(MUIO_Label, text, flags);
}

Object* CenteredLabel(CONST_STRPTR text)
{
    return Label(text, MUIO_Label_Centered);
}

Object* MakeWindow(CONST_STRPTR title, ULONG id, Object* root)
{
    return MUI_NewObject(MUIC_Window, MUIA_Window_Title, title, MUIA_Window_ID, id,
                         MUIA_Window_SizeGadget, TRUE, MUIA_Window_DragBar, TRUE,
                         MUIA_Window_DepthGadget, TRUE, MUIA_Window_CloseGadget, TRUE,
                         MUIA_Window_RootObject, root, TAG_DONE);
}

Object* SoundPathPopup(CONST_STRPTR title, Object* string)
{
    // The pop-up button uses MUII_PopFile. The pattern filters what the requester lists.
    return MUI_NewObject(MUIC_Popasl, ASLFR_TitleText, title, ASLFR_InitialDrawer, "",
                         ASLFR_InitialPattern, kSoundPattern, ASLFR_DoPatterns, TRUE,
                         MUIA_Popstring_Button, MUI_MakeObject(MUIO_PopButton, MUII_PopFile),
                         MUIA_Popstring_String, string, TAG_DONE);
}
