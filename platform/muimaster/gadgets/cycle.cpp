// Cycle.mui: one choice out of a list of entries. The entries are copied at creation
// from their NULL-terminated array; the user's choice sets MUIA_Cycle_Active.
#include "../application_private.h"
#include "gadgets_private.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// An array without its NULL stops here all the same.
constexpr int kMaxEntries = 1024;

// entries are copies owned by the record, so the caller's array need not outlive creation; active
// is always an index produced by Clamp.
struct CycleData {
    std::vector<std::string> entries;
    LONG active = 0;
    QComboBox* box = nullptr;
};

LONG Clamp(const CycleData* data, LONG index)
{
    // last is -1 when there are no entries.
    const auto last = static_cast<LONG>(data->entries.size()) - 1;
    // Clamps into 0..last, and every index gives 0 when there are no entries; for example, with
    // three entries, 7 gives 2 and -1 gives 0.
    return index < 0 ? 0 : (index > last ? std::max<LONG>(last, 0) : index);
}

IPTR CycleNew(Class* cl, Object* trueClass, Msg msg)
{
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    const auto* entries = reinterpret_cast<CONST_STRPTR*>(GetTagData(MUIA_Cycle_Entries, 0, tags));
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) CycleData;
    // Stops at the NULL, after kMaxEntries entries, or at once when no array was given.
    for (int i = 0; entries != nullptr && i < kMaxEntries && entries[i] != nullptr; ++i) {
        data->entries.emplace_back(entries[i]);
    }
    // An out-of-range index at creation is clamped too; for example, 5 with two entries becomes 1.
    data->active = Clamp(data, static_cast<LONG>(GetTagData(MUIA_Cycle_Active, 0, tags)));
    data->box = new QComboBox;
    for (const std::string& entry : data->entries) {
        data->box->addItem(QtText(entry));
    }
    // The index is set before the signal is connected; activated fires only on the user's choice,
    // which is then passed on as MUIA_Cycle_Active.
    data->box->setCurrentIndex(data->active);
    // Only a choice of the user counts; setting the index from the program is quiet.
    QObject::connect(data->box, &QComboBox::activated, data->box,
                     [obj](int index) { QueueSet(obj, MUIA_Cycle_Active, index); });
    AreaSetContent(obj, data->box);
    return reinterpret_cast<IPTR>(obj);
}

IPTR CycleSet(Class* cl, Object* obj, opSet* msg)
{
    auto* data = InstData<CycleData>(cl, obj);
    SetList list(msg->ops_AttrList);
    for (TagItem& tag : list) {
        if (tag.ti_Tag != MUIA_Cycle_Active) {
            continue;
        }
        const LONG index = Clamp(data, static_cast<LONG>(tag.ti_Data));
        // A value that clamps to the current choice is dropped, so Notify sees no change; for
        // example, setting 9 with three entries while 2 is active is dropped.
        if (index == data->active) {
            SetList::Drop(tag);
            continue;
        }
        data->active = index;
        // The tag is rewritten with the clamped index, so the superclass and its notifications see
        // the value that is actually held.
        tag.ti_Data = static_cast<IPTR>(index);
        // The box's signals are blocked while the index changes, so a set from the program does
        // not come back as a user choice.
        const QSignalBlocker blocker(data->box);
        data->box->setCurrentIndex(index);
    }
    // The filtered copy goes to the superclass, and the caller's list stays unchanged.
    return list.PassOn(cl, obj, msg);
}

IPTR CycleExport(CycleData* data, MUIP_Export* msg)
{
    msg->value->kind = MUIV_ExportKind_Number;
    msg->value->number = data->active;
    return TRUE;
}

} // namespace

const ULONG kCycleRecordSize = sizeof(CycleData);

IPTR CycleDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return CycleNew(cl, obj, msg);
    case OM_DISPOSE: {
        auto* data = InstData<CycleData>(cl, obj);
        // The lambda holding obj is disconnected before the record goes, so no later signal of the
        // box reaches the disposed object.
        QObject::disconnect(data->box, nullptr, nullptr, nullptr);
        data->~CycleData();
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_SET:
        return CycleSet(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET: {
        auto* get = reinterpret_cast<opGet*>(msg);
        if (get->opg_AttrID == MUIA_Cycle_Active) {
            *get->opg_Storage = static_cast<IPTR>(InstData<CycleData>(cl, obj)->active);
            return TRUE;
        }
        return DoSuperMethodA(cl, obj, msg);
    }
    case MUIM_GetText: {
        auto* data = InstData<CycleData>(cl, obj);
        auto* get = reinterpret_cast<MUIP_GetText*>(msg);
        const bool any = !data->entries.empty();
        // With no entries, the text is empty and the method answers FALSE.
        CopyText(any ? data->entries[data->active].c_str() : "", get->buffer, get->size);
        return any;
    }
    case MUIM_Export:
        return CycleExport(InstData<CycleData>(cl, obj), reinterpret_cast<MUIP_Export*>(msg));
    case MUIM_Import: {
        const MUI_ExportValue* value = reinterpret_cast<MUIP_Import*>(msg)->value;
        // Only a number is imported; it goes through SetAttrs, so it is clamped and notified like
        // any other set.
        if (value->kind != MUIV_ExportKind_Number) {
            return FALSE;
        }
        SetAttrs(obj, MUIA_Cycle_Active, value->number, TAG_DONE);
        return TRUE;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui
