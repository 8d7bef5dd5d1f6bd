// Rectangle.mui: an empty area that takes whatever room it is given, unless its size
// is fixed.
#include "area_private.h"

namespace mui {

IPTR RectangleDispatcher(Class* cl, Object* obj, Msg msg)
{
    IPTR result = DoSuperMethodA(cl, obj, msg);
    if (msg->MethodID == MUIM_AskMinMax) {
        AreaData* data = AreaOf(obj);
        MUI_MinMax* mm = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
        if (mm != nullptr && data->fixWidth == 0) {
            mm->MaxWidth = MUI_MAXMAX;
        }
        if (mm != nullptr && data->fixHeight == 0) {
            mm->MaxHeight = MUI_MAXMAX;
        }
    }
    return result;
}

} // namespace mui
