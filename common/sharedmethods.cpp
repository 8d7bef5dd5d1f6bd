// The shared handlers that do not read the instance record.
#include "sharedmethods.h"

namespace {

constexpr LONG kVersion = 1;
constexpr LONG kRevision = 0;

} // namespace

IPTR GetVersionAttr(Class* cl, Object* obj, Msg msg)
{
    auto* get = reinterpret_cast<opGet*>(msg);
    if (get->opg_AttrID == MUIA_Version) {
        *get->opg_Storage = kVersion;
    } else if (get->opg_AttrID == MUIA_Revision) {
        *get->opg_Storage = kRevision;
    }
    return DoSuperMethodA(cl, obj, msg);
}

IPTR DrawSuper(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    return 0;
}

IPTR CleanupSuper(Class* cl, Object* obj, Msg msg)
{
    return DoSuperMethodA(cl, obj, msg);
}

void AddFixedSize(WORD& size, IPTR fixed)
{
    size = static_cast<WORD>(static_cast<UWORD>(size) + static_cast<UWORD>(fixed & 0xFFFF));
}
