// Numeric.mui: a number kept within a minimum and a maximum, shown through a format.
// Slider.mui and Numericbutton.mui are made on top of it and show the value.
#include "gadgets_private.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// Assumes min <= max, which ApplyLimits keeps. With min 0 and max 10, 15 becomes 10 and -3 becomes
// 0.
LONG Clamp(const NumericData* data, LONG value)
{
    return value < data->min ? data->min : (value > data->max ? data->max : value);
}

// Each limit drags the other along rather than letting them cross: with min 0 and max 10, setting
// min to 20 also makes max 20. Tags are applied in list order.
void ApplyLimits(NumericData* data, TagItem* tag)
{
    switch (tag->ti_Tag) {
    case MUIA_Numeric_Min:
        data->min = static_cast<LONG>(tag->ti_Data);
        data->max = std::max(data->max, data->min);
        break;
    case MUIA_Numeric_Max:
        data->max = static_cast<LONG>(tag->ti_Data);
        data->min = std::min(data->min, data->max);
        break;
    case MUIA_Numeric_Default:
        data->defaultValue = static_cast<LONG>(tag->ti_Data);
        break;
    case MUIA_Numeric_Format:
        // A null format falls back to "%ld", so NumericText always has a format to use.
        data->format = tag->ti_Data != 0 ? TextValue(tag->ti_Data) : "%ld";
        break;
    default:
        break;
    }
}

IPTR NumericNew(Class* cl, Object* trueClass, Msg msg)
{
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) NumericData;
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    TagItem* state = tags;
    // All limits are read before the value, so the value is clamped to the final range. With min
    // 5, max 10 and no value given, the value starts at 5.
    while (TagItem* tag = NextTagItem(&state)) {
        ApplyLimits(data, tag);
    }
    data->value = Clamp(data, static_cast<LONG>(GetTagData(MUIA_Numeric_Value, 0, tags)));
    return reinterpret_cast<IPTR>(obj);
}

// Limits first, so that a value given with new limits is kept within them; a value
// that new limits move is set as if it had been given.
IPTR NumericSet(Class* cl, Object* obj, opSet* msg)
{
    auto* data = InstData<NumericData>(cl, obj);
    SetList list(msg->ops_AttrList);
    for (TagItem& tag : list) {
        ApplyLimits(data, &tag);
    }
    bool valueGiven = false;
    // Each value tag is rewritten with its clamped number, so the superclass and its notifications
    // see what was stored. A value already held is dropped. When several value tags are given, the
    // last one stays.
    for (TagItem& tag : list) {
        if (tag.ti_Tag != MUIA_Numeric_Value) {
            continue;
        }
        valueGiven = true;
        const LONG value = Clamp(data, static_cast<LONG>(tag.ti_Data));
        if (value == data->value) {
            SetList::Drop(tag);
            continue;
        }
        data->value = value;
        tag.ti_Data = static_cast<IPTR>(static_cast<SIPTR>(value));
    }
    // Example: with value 8, setting max to 5 and no value makes the value 5 and appends
    // MUIA_Numeric_Value 5, as if it had been given.
    if (!valueGiven && Clamp(data, data->value) != data->value) {
        data->value = Clamp(data, data->value);
        list.Append(MUIA_Numeric_Value, static_cast<IPTR>(static_cast<SIPTR>(data->value)));
    }
    return list.PassOn(cl, obj, msg);
}

IPTR NumericGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<NumericData>(cl, obj);
    IPTR* store = msg->opg_Storage;
    switch (msg->opg_AttrID) {
    case MUIA_Numeric_Value:
        *store = static_cast<IPTR>(static_cast<SIPTR>(data->value));
        return TRUE;
    case MUIA_Numeric_Min:
        *store = static_cast<IPTR>(static_cast<SIPTR>(data->min));
        return TRUE;
    case MUIA_Numeric_Max:
        *store = static_cast<IPTR>(static_cast<SIPTR>(data->max));
        return TRUE;
    case MUIA_Numeric_Default:
        *store = static_cast<IPTR>(static_cast<SIPTR>(data->defaultValue));
        return TRUE;
    case MUIA_Numeric_Format:
        *store = reinterpret_cast<IPTR>(data->format.c_str());
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

} // namespace

const ULONG kNumericRecordSize = sizeof(NumericData);

// Reads Numeric's record through Numeric's own class, so it works for any subclass such as Slider
// or Numericbutton. Any other object gives null.
NumericData* NumericOf(Object* obj)
{
    Class* numeric = Gadgets().numeric;
    return IsInstance(obj, numeric) ? InstData<NumericData>(numeric, obj) : nullptr;
}

QString NumericText(const NumericData* data, LONG value)
{
    return FormatNumber(data->format, value);
}

IPTR NumericDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return NumericNew(cl, obj, msg);
    case OM_DISPOSE:
        InstData<NumericData>(cl, obj)->~NumericData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        return NumericSet(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET:
        return NumericGet(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_GetText: {
        auto* data = InstData<NumericData>(cl, obj);
        auto* get = reinterpret_cast<MUIP_GetText*>(msg);
        CopyText(NumericText(data, data->value).toUtf8().constData(), get->buffer, get->size);
        return TRUE;
    }
    case MUIM_Export: {
        MUI_ExportValue* value = reinterpret_cast<MUIP_Export*>(msg)->value;
        value->kind = MUIV_ExportKind_Number;
        value->number = InstData<NumericData>(cl, obj)->value;
        return TRUE;
    }
    case MUIM_Import: {
        const MUI_ExportValue* value = reinterpret_cast<MUIP_Import*>(msg)->value;
        if (value->kind != MUIV_ExportKind_Number) {
            return FALSE;
        }
        // The exported number may be wider than a LONG, so it is held to the 32-bit range before
        // narrowing. SetAttrs then sends it through NumericSet, which clamps it to min..max.
        const SIPTR number = std::clamp<SIPTR>(value->number, INT32_MIN, INT32_MAX);
        SetAttrs(obj, MUIA_Numeric_Value, static_cast<LONG>(number), TAG_DONE);
        return TRUE;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui
