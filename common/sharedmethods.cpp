// The shared handlers that do not read the instance record.
#include "sharedmethods.h"

#include <algorithm>

namespace {

constexpr LONG kVersion = 1;
constexpr LONG kRevision = 0;

} // namespace

IPTR GetVersionAttr(Class* cl, Object* obj, Msg msg)
{
    auto* get = reinterpret_cast<opGet*>(msg);
    // The value is stored and the message still goes on: the caller gets the superclass's return,
    // even for these two attributes.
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

void AddFixedSize(LONG& size, IPTR fixed)
{
    // The fixed part is capped at MUI_MAXSIZE and the sum is taken in 64 bits, then held to
    // 0..MUI_MAXSIZE: a sum above the largest size becomes MUI_MAXSIZE, and a negative one becomes
    // 0.
    const long long sum = static_cast<long long>(size) +
                          static_cast<long long>(std::min<IPTR>(fixed, IPTR{MUI_MAXSIZE}));
    size = static_cast<LONG>(std::clamp<long long>(sum, 0, MUI_MAXSIZE));
}
