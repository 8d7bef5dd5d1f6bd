// muitestclass.mcc: a class library made for the MUI tests: an area of 30 x 20 with
// one value of its own.
#include "fixedsize.h"
#include "testclass.h"

#include <classlib/classlib.h>
#include <muimaster/mui.h>
#include <utility/utility.h>

namespace {

// An area class of a fixed 30 x 20 size with one value of its own, stored at OM_NEW, replaced by
// OM_SET, read by OM_GET and doubled by MUIM_Testclass_Double. kClassLibraryInfo gives the class
// library its instance size and this dispatcher.
struct Data {
    IPTR value;
};

IPTR Dispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW: {
        auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, msg));
        if (made != nullptr) {
            InstData<Data>(cl, made)->value =
                GetTagData(MUIA_Testclass_Value, 0, reinterpret_cast<opSet*>(msg)->ops_AttrList);
        }
        return reinterpret_cast<IPTR>(made);
    }
    case OM_SET:
        if (TagItem* tag =
                FindTagItem(MUIA_Testclass_Value, reinterpret_cast<opSet*>(msg)->ops_AttrList)) {
            InstData<Data>(cl, obj)->value = tag->ti_Data;
        }
        return DoSuperMethodA(cl, obj, msg);
    case OM_GET:
        // Only this class's attribute is answered here, with TRUE; every other attribute goes to
        // the superclass.
        if (reinterpret_cast<opGet*>(msg)->opg_AttrID == MUIA_Testclass_Value) {
            *reinterpret_cast<opGet*>(msg)->opg_Storage = InstData<Data>(cl, obj)->value;
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    case MUIM_AskMinMax: {
        DoSuperMethodA(cl, obj, msg);
        AddFixedSize(msg, 30, 20);
        return 0;
    }
    case MUIM_Testclass_Double:
        // The result is the method's return value: a value of 21 gives 42.
        return 2 * InstData<Data>(cl, obj)->value;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

const ClassLibraryInfo kClassLibraryInfo = {sizeof(Data), Dispatcher};
