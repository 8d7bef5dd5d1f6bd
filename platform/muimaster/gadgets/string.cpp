// String.mui: a line of text the user can edit. What the user types becomes the
// object's contents when they press Return or leave the field; setting the text the
// object already holds fires nothing.
#include "../application_private.h"
#include "gadgets_private.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QSignalBlocker>
#include <algorithm>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// Paths are Linux paths here, so the default leaves room for a long one.
constexpr LONG kDefaultMaxLen = 1024;

// A field opens wide enough to show what it holds, up to this many characters; a
// longer text scrolls inside it.
constexpr int kMaxShownChars = 48;

// The line edit asks for the width of its text, so that a path set at creation is
// read whole when the window opens.
class FieldEdit : public QLineEdit {
public:
    QSize sizeHint() const override
    {
        const QSize hint = QLineEdit::sizeHint();
        const QFontMetrics metrics(font());
        const QMargins margins = textMargins() + contentsMargins();
        const int wanted = metrics.horizontalAdvance(text()) + margins.left() + margins.right() +
                           2 * metrics.averageCharWidth();
        const int cap = kMaxShownChars * metrics.averageCharWidth();
        return QSize(std::max(hint.width(), std::min(wanted, cap)), hint.height());
    }
};

struct StringData {
    std::string contents;
    LONG maxLen = kDefaultMaxLen; // bytes with the terminating zero
    QLineEdit* edit = nullptr;
};

// Cuts a text to fit maxLen bytes with its zero, never inside a UTF-8 sequence.
std::string Fit(std::string text, LONG maxLen)
{
    const std::size_t limit = maxLen > 1 ? static_cast<std::size_t>(maxLen - 1) : 0;
    if (text.size() <= limit) {
        return text;
    }
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    text.resize(cut);
    return text;
}

void ShowContents(StringData* data)
{
    const QSignalBlocker blocker(data->edit);
    data->edit->setText(QtText(data->contents));
    data->edit->updateGeometry();
}

IPTR StringNew(Class* cl, Object* trueClass, Msg msg)
{
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) StringData;
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    const auto maxLen = static_cast<LONG>(GetTagData(MUIA_String_MaxLen, kDefaultMaxLen, tags));
    data->maxLen = maxLen > 1 ? maxLen : kDefaultMaxLen;
    data->contents = Fit(TextValue(GetTagData(MUIA_String_Contents, 0, tags)), data->maxLen);
    data->edit = new FieldEdit;
    data->edit->setFrame(false);
    data->edit->setMaxLength(data->maxLen - 1);
    ShowContents(data);
    // Qt also finishes the editing when the field loses the keyboard, as it does to a
    // request that the value just set opens: what the object already holds is no new
    // value, and queued again it would ask for the same work twice once the request
    // has set the field back.
    QObject::connect(data->edit, &QLineEdit::editingFinished, data->edit, [obj, data] {
        std::string text = Fit(data->edit->text().toStdString(), data->maxLen);
        if (text != data->contents) {
            QueueSetText(obj, MUIA_String_Contents, text);
        }
    });
    AreaSetContent(obj, data->edit);
    return reinterpret_cast<IPTR>(obj);
}

IPTR StringSet(Class* cl, Object* obj, opSet* msg)
{
    auto* data = InstData<StringData>(cl, obj);
    SetList list(msg->ops_AttrList);
    for (TagItem& tag : list) {
        if (tag.ti_Tag != MUIA_String_Contents) {
            continue;
        }
        std::string text = Fit(TextValue(tag.ti_Data), data->maxLen);
        if (text == data->contents) {
            SetList::Drop(tag);
            // The field may show typing that was never committed.
            ShowContents(data);
            continue;
        }
        data->contents = std::move(text);
        tag.ti_Data = reinterpret_cast<IPTR>(data->contents.c_str());
        ShowContents(data);
    }
    return list.PassOn(cl, obj, msg);
}

IPTR StringGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<StringData>(cl, obj);
    switch (msg->opg_AttrID) {
    case MUIA_String_Contents:
        *msg->opg_Storage = reinterpret_cast<IPTR>(data->contents.c_str());
        return TRUE;
    case MUIA_String_MaxLen:
        *msg->opg_Storage = static_cast<IPTR>(data->maxLen);
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

} // namespace

const ULONG kStringRecordSize = sizeof(StringData);

IPTR StringDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return StringNew(cl, obj, msg);
    case OM_DISPOSE: {
        // The line edit goes with the area's widget, after this record.
        auto* data = InstData<StringData>(cl, obj);
        QObject::disconnect(data->edit, nullptr, nullptr, nullptr);
        data->~StringData();
        return DoSuperMethodA(cl, obj, msg);
    }
    case OM_SET:
        return StringSet(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET:
        return StringGet(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_GetText: {
        auto* get = reinterpret_cast<MUIP_GetText*>(msg);
        CopyText(InstData<StringData>(cl, obj)->contents.c_str(), get->buffer, get->size);
        return TRUE;
    }
    case MUIM_Export: {
        MUI_ExportValue* value = reinterpret_cast<MUIP_Export*>(msg)->value;
        value->kind = MUIV_ExportKind_Text;
        CopyText(InstData<StringData>(cl, obj)->contents.c_str(), value->text, sizeof(value->text));
        return TRUE;
    }
    case MUIM_Import: {
        const MUI_ExportValue* value = reinterpret_cast<MUIP_Import*>(msg)->value;
        if (value->kind != MUIV_ExportKind_Text) {
            return FALSE;
        }
        SetAttrs(obj, MUIA_String_Contents, value->text, TAG_DONE);
        return TRUE;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui
