// Method handlers several classes share word for word. Each takes (class, object,
// message) like any handler of a dispatcher. The ones that read the instance record
// are named by the member they read, as in
//     AskMinMaxFixed<&PlayerData::fixedWidth, &PlayerData::fixedHeight>
//     PlayProcess<&PlayerData::process>
#pragma once

#include <intuition/classes.h>
#include <muimaster/mui.h>

// OM_GET: MUIA_Version 1 and MUIA_Revision 0 stored; then every attribute goes to
// the superclass, whose answer is returned.
IPTR GetVersionAttr(Class* cl, Object* obj, Msg msg);
// MUIM_Draw: the superclass only; 0.
IPTR DrawSuper(Class* cl, Object* obj, Msg msg);
// MUIM_Cleanup: the superclass only, and its answer.
IPTR CleanupSuper(Class* cl, Object* obj, Msg msg);

// The class whose member a member pointer names.
template <typename T> struct MemberOwner;
template <typename Owner, typename Type> struct MemberOwner<Type Owner::*> {
    using type = Owner;
};
template <auto Member> using MemberOwnerOf = typename MemberOwner<decltype(Member)>::type;

// Adds a fixed size to a size of the superclass's. The whole size counts, up to the
// largest an object can be: a 16-bit sum would wrap the width of a long clip.
void AddFixedSize(LONG& size, IPTR fixed);

// MUIM_AskMinMax: the superclass first; then the fixed width joins the minimum,
// default and maximum width, the fixed height the heights; 0.
template <auto Width, auto Height> IPTR AskMinMaxFixed(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    auto* data = InstData<MemberOwnerOf<Width>>(cl, obj);
    MUI_MinMax* sizes = reinterpret_cast<MUIP_AskMinMax*>(msg)->MinMaxInfo;
    const auto width = static_cast<IPTR>(data->*Width);
    const auto height = static_cast<IPTR>(data->*Height);
    AddFixedSize(sizes->MinWidth, width);
    AddFixedSize(sizes->DefWidth, width);
    AddFixedSize(sizes->MaxWidth, width);
    AddFixedSize(sizes->MinHeight, height);
    AddFixedSize(sizes->DefHeight, height);
    AddFixedSize(sizes->MaxHeight, height);
    return 0;
}

// The class's play or start method (0xFF94): one run of the body in the object's
// process, then the superclass. An object without a process object plays nothing.
template <auto Process> IPTR PlayProcess(Class* cl, Object* obj, Msg msg)
{
    DoMethod(InstData<MemberOwnerOf<Process>>(cl, obj)->*Process, MUIM_Process_Launch);
    return DoSuperMethodA(cl, obj, msg);
}

// OM_GET of a class that holds a sample (the clip view, the drum pad): its copy,
// format, volume and length are stored for their attributes, and so are MUIA_Version
// 1 and MUIA_Revision 0; then every attribute goes to the superclass, whose answer
// is returned. The record names them data, channels, bits, rate, volume and length.
constexpr Tag kSampleAttrData = 0xFF80;
constexpr Tag kSampleAttrChannels = 0xFF82;
constexpr Tag kSampleAttrBits = 0xFF83;
constexpr Tag kSampleAttrRate = 0xFF84;
constexpr Tag kSampleAttrVolume = 0xFF88;
constexpr Tag kSampleAttrLength = 0xFF89;

template <typename Data> IPTR GetSampleAttr(Class* cl, Object* obj, Msg msg)
{
    auto* get = reinterpret_cast<opGet*>(msg);
    const Data* data = InstData<Data>(cl, obj);
    IPTR* storage = get->opg_Storage;
    switch (get->opg_AttrID) {
    case kSampleAttrData:
        *storage = reinterpret_cast<IPTR>(data->data);
        break;
    case kSampleAttrChannels:
        *storage = data->channels;
        break;
    case kSampleAttrBits:
        *storage = data->bits;
        break;
    case kSampleAttrRate:
        *storage = data->rate;
        break;
    case kSampleAttrVolume:
        *storage = static_cast<IPTR>(static_cast<SIPTR>(data->volume));
        break;
    case kSampleAttrLength:
        *storage = data->length;
        break;
    default:
        return GetVersionAttr(cl, obj, msg);
    }
    return DoSuperMethodA(cl, obj, msg);
}

// The class's stop method (0xFF95): CTRL-C to a running body, then the superclass.
template <auto Process> IPTR StopProcess(Class* cl, Object* obj, Msg msg)
{
    DoMethod(InstData<MemberOwnerOf<Process>>(cl, obj)->*Process, MUIM_Process_Signal,
             SIGBREAKF_CTRL_C);
    return DoSuperMethodA(cl, obj, msg);
}
