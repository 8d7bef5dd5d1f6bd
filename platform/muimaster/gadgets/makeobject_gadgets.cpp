// MUI_MakeObject's gadgets: labels beside or above other gadgets, text buttons and
// pop-up buttons.
#include "gadgets_private.h"

namespace mui {

namespace {

// A label stands right-aligned beside its gadget unless it is told otherwise.
Object* MakeLabel(CONST_STRPTR label, ULONG flags)
{
    CONST_STRPTR align = (flags & MUIO_Label_Centered) != 0      ? "\033c"
                         : (flags & MUIO_Label_LeftAligned) != 0 ? "\033l"
                                                                 : "\033r";
    // A label takes no more room than its text: what is left goes to its gadget.
    return MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, align, MUIA_Text_Contents, label,
                         MUIA_Weight, 0, TAG_DONE);
}

Object* MakeButton(CONST_STRPTR label)
{
    return MUI_NewObject(MUIC_Text, MUIA_Text_PreParse, "\033c", MUIA_Text_Contents, label,
                         MUIA_Frame, MUIV_Frame_Button, MUIA_Background, MUII_ButtonBack,
                         MUIA_InputMode, MUIV_InputMode_RelVerify, MUIA_CycleChain, TRUE, TAG_DONE);
}

Object* MakePopButton(IPTR image)
{
    return MUI_NewObject(MUIC_Image, MUIA_Image_Spec, image, MUIA_Frame, MUIV_Frame_ImageButton,
                         MUIA_Background, MUII_ButtonBack, MUIA_InputMode, MUIV_InputMode_RelVerify,
                         MUIA_CycleChain, TRUE, TAG_DONE);
}

} // namespace

Object* MakeGadgetObject(IPTR type, IPTR* params)
{
    switch (type) {
    case MUIO_Label:
        return MakeLabel(reinterpret_cast<CONST_STRPTR>(params[0]), static_cast<ULONG>(params[1]));
    case MUIO_Button:
        return MakeButton(reinterpret_cast<CONST_STRPTR>(params[0]));
    case MUIO_PopButton:
        return MakePopButton(params[0]);
    default:
        return nullptr;
    }
}

} // namespace mui
