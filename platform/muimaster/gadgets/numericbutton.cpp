// Numericbutton.mui: a Numeric.mui shown as a small field with step arrows. Every
// step is a new value at once; a typed number counts when the user presses Return
// or leaves the field.
#include "../application_private.h"
#include "gadgets_private.h"

#include <QFontMetrics>
#include <QSignalBlocker>
#include <QSpinBox>
#include <algorithm>
#include <new>

namespace mui {

namespace {

struct NumericbuttonData {
    QSpinBox* box = nullptr;
};

void ShowValue(Object* obj, NumericbuttonData* data)
{
    const NumericData* numeric = NumericOf(obj);
    const QSignalBlocker blocker(data->box);
    data->box->setRange(numeric->min, numeric->max);
    data->box->setValue(numeric->value);
}

IPTR NumericbuttonNew(Class* cl, Object* trueClass, Msg msg)
{
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) NumericbuttonData;
    data->box = new QSpinBox;
    data->box->setKeyboardTracking(false);
    data->box->setAlignment(Qt::AlignRight);
    // The step arrows share the field's height: tall enough that each is a target a
    // mouse hits, not a sliver beside the number.
    data->box->setFixedHeight(
        std::max(data->box->sizeHint().height(), 2 * QFontMetrics(data->box->font()).height()));
    ShowValue(obj, data);
    QObject::connect(data->box, &QSpinBox::valueChanged, data->box,
                     [obj](int value) { QueueSet(obj, MUIA_Numeric_Value, value); });
    AreaSetContent(obj, data->box);
    return reinterpret_cast<IPTR>(obj);
}

} // namespace

const ULONG kNumericbuttonRecordSize = sizeof(NumericbuttonData);

IPTR NumericbuttonDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return NumericbuttonNew(cl, obj, msg);
    case OM_DISPOSE: {
        auto* data = InstData<NumericbuttonData>(cl, obj);
        QObject::disconnect(data->box, nullptr, nullptr, nullptr);
        data->~NumericbuttonData();
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_SET: {
        const IPTR result = DoSuperMethodA(cl, obj, msg);
        ShowValue(obj, InstData<NumericbuttonData>(cl, obj));
        return result;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui
