/*
 * Handlers the two private classes share: AskMinMax takes the superclass's sizes and widens each
 * through AddFixedSize, and Setup passes on whether the superclass's Setup succeeded.
 */
#include "privateclass.h"

#include <common/sharedmethods.h>
#include <muimaster/mui.h>

namespace {

constexpr LONG kMinExtra = 1;
constexpr LONG kMaxWidthExtra = 1280;
constexpr LONG kMaxHeightExtra = 1024;
constexpr LONG kDefExtra = 100;

} // namespace

IPTR PrivateAskMinMax(Class* cl, Object* obj, Msg msg)
{
    // The superclass fills MinMaxInfo first, so the additions below build on its sizes.
    DoSuperMethodA(cl, obj, msg);
    MUI_MinMax* sizes = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
    AddFixedSize(sizes->MinWidth, kMinExtra);
    AddFixedSize(sizes->MinHeight, kMinExtra);
    AddFixedSize(sizes->MaxWidth, kMaxWidthExtra);
    AddFixedSize(sizes->MaxHeight, kMaxHeightExtra);
    AddFixedSize(sizes->DefWidth, kDefExtra);
    AddFixedSize(sizes->DefHeight, kDefExtra);
    return 0;
}

IPTR PrivateSetup(Class* cl, Object* obj, Msg msg)
{
    // Any nonzero superclass result becomes TRUE, so callers see only TRUE or FALSE.
    return DoSuperMethodA(cl, obj, msg) != 0 ? TRUE : FALSE;
}
