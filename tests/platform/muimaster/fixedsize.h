// The sizes the tests' area classes ask for.
#pragma once

#include <muimaster/mui.h>

// What a test class adds in MUIM_AskMinMax to its superclass's sizes.
inline void AddFixedSize(Msg msg, WORD width, WORD height)
{
    MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
    mm->MinWidth += width;
    mm->DefWidth += width;
    mm->MaxWidth += width;
    mm->MinHeight += height;
    mm->DefHeight += height;
    mm->MaxHeight += height;
}
