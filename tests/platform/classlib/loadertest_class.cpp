// loadertest.mcc: a small class library built with the common packaging; built again as
// onstandin.mcc on the superclass that LOADERTEST_SUPERCLASS names.
#include "loadertest.h"

#include <classlib/classlib.h>
#include <utility/utility.h>

namespace {

struct Data {
    IPTR value;
};

IPTR New(Class* cl, Object* obj, opSet* msg)
{
    auto* made = reinterpret_cast<Object*>(DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg)));
    if (made == nullptr) {
        return 0;
    }
    InstData<Data>(cl, made)->value = GetTagData(MUIA_Loadertest_Value, 0, msg->ops_AttrList);
    if (GetTagData(MUIA_Loadertest_Refuse, FALSE, msg->ops_AttrList)) {
        CoerceMethod(cl, made, OM_DISPOSE);
        return 0;
    }
    return reinterpret_cast<IPTR>(made);
}

IPTR Get(Class* cl, Object* obj, opGet* msg)
{
    if (msg->opg_AttrID == MUIA_Loadertest_Value) {
        *msg->opg_Storage = InstData<Data>(cl, obj)->value;
        return TRUE;
    }
    return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
}

// Work after the superclass's answer: the library must still be loaded when the root
// class has freed the object and the call comes back here.
IPTR Dispose(Class* cl, Object* obj, Msg msg)
{
    const IPTR answer = DoSuperMethodA(cl, obj, msg);
    KPrintF("loadertest.mcc object disposed\n");
    return answer;
}

IPTR Dispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return New(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_DISPOSE:
        return Dispose(cl, obj, msg);
    case OM_GET:
        return Get(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_Loadertest_Double:
        return 2 * InstData<Data>(cl, obj)->value;
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace

#ifdef LOADERTEST_SUPERCLASS
const ClassLibraryInfo kClassLibraryInfo = {sizeof(Data), Dispatcher, LOADERTEST_SUPERCLASS};
#else
const ClassLibraryInfo kClassLibraryInfo = {sizeof(Data), Dispatcher};
#endif
