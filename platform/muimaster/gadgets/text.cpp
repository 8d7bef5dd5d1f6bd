// Text.mui: one or more lines of text ("\n" breaks them). An escape "\33l", "\33c" or
// "\33r" aligns the rest of the text left, centred or right; other escapes are left
// out of what is shown.
#include "gadgets_private.h"

#include <QFontMetrics>
#include <QPainter>
#include <new>
#include <utility/utility.h>

namespace mui {

namespace {

// What is shown is preParse followed by contents, so escapes in preParse also apply to the
// contents. `setMin` decides whether the minimum width must fit the text.
struct TextData {
    std::string contents;
    std::string preParse;
    bool setMin = true;
};

struct TextLine {
    QString text;
    Qt::Alignment alignment;
};

// Pixels left blank at the left and right of the text.
constexpr int kPadding = 2;
// A framed text is a field whose value comes later (a device's name, a count): it
// opens wide enough to read a value of this many characters, and never narrower
// than a few of them, however little it holds now.
constexpr int kFieldChars = 20;
constexpr int kFieldMinChars = 4;

// Splits at "\n". An alignment escape holds for every later line until the next one. There is
// always at least one line: empty text gives one empty line, and a trailing "\n" gives an empty
// last line. For example, "\33cA\nB" yields two centred lines.
std::vector<TextLine> LayOut(const std::string& text)
{
    std::vector<TextLine> lines;
    Qt::Alignment alignment = Qt::AlignLeft;
    std::string current;
    auto finish = [&] {
        lines.push_back({QtText(current), alignment});
        current.clear();
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') {
            finish();
        } else if (c == '\033') {
            // An escape as the last character reads '\0' and does not advance i, so nothing after
            // it is lost.
            const char code = i + 1 < text.size() ? text[++i] : '\0';
            if (code == 'l') {
                alignment = Qt::AlignLeft;
            } else if (code == 'c') {
                alignment = Qt::AlignHCenter;
            } else if (code == 'r') {
                alignment = Qt::AlignRight;
            } else if (i + 1 < text.size() && text[i + 1] == '[') {
                // An escape with an argument, such as a pen or an image.
                const std::size_t close = text.find(']', i + 1);
                i = close == std::string::npos ? text.size() : close;
            }
        } else {
            current += c;
        }
    }
    // The last line is pushed even when it is empty.
    finish();
    return lines;
}

std::vector<TextLine> LinesOf(const TextData* data)
{
    return LayOut(data->preParse + data->contents);
}

IPTR TextNew(Class* cl, Object* trueClass, Msg msg)
{
    Object* obj = SuperNew(cl, trueClass, msg);
    if (obj == nullptr) {
        return 0;
    }
    auto* data = new (INST_DATA(cl, obj)) TextData;
    TagItem* tags = reinterpret_cast<opSet*>(msg)->ops_AttrList;
    data->contents = TextValue(GetTagData(MUIA_Text_Contents, 0, tags));
    data->preParse = TextValue(GetTagData(MUIA_Text_PreParse, 0, tags));
    data->setMin = GetTagData(MUIA_Text_SetMin, TRUE, tags) != 0;
    return reinterpret_cast<IPTR>(obj);
}

IPTR TextSet(Class* cl, Object* obj, opSet* msg)
{
    auto* data = InstData<TextData>(cl, obj);
    SetList list(msg->ops_AttrList);
    bool changed = false;
    // Tags other than contents and preParse pass through untouched.
    for (TagItem& tag : list) {
        std::string* field = tag.ti_Tag == MUIA_Text_Contents   ? &data->contents
                             : tag.ti_Tag == MUIA_Text_PreParse ? &data->preParse
                                                                : nullptr;
        if (field == nullptr) {
            continue;
        }
        std::string text = TextValue(tag.ti_Data);
        // A value equal to the one held is dropped from the tags passed on.
        if (text == *field) {
            SetList::Drop(tag);
            continue;
        }
        *field = std::move(text);
        changed = true;
    }
    if (changed) {
        // One change report covers every tag in the call.
        GadgetChanged(obj);
    }
    return list.PassOn(cl, obj, msg);
}

IPTR TextGet(Class* cl, Object* obj, opGet* msg)
{
    auto* data = InstData<TextData>(cl, obj);
    switch (msg->opg_AttrID) {
    case MUIA_Text_Contents:
        *msg->opg_Storage = reinterpret_cast<IPTR>(data->contents.c_str());
        return TRUE;
    case MUIA_Text_PreParse:
        *msg->opg_Storage = reinterpret_cast<IPTR>(data->preParse.c_str());
        return TRUE;
    default:
        return DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    }
}

IPTR TextAskMinMax(Class* cl, Object* obj, MUIP_AskMinMax* msg)
{
    DoSuperMethodA(cl, obj, reinterpret_cast<Msg>(msg));
    const auto* data = InstData<TextData>(cl, obj);
    const QFontMetrics metrics(GadgetFont());
    int width = 0;
    const std::vector<TextLine> lines = LinesOf(data);
    for (const TextLine& line : lines) {
        width = std::max(width, metrics.horizontalAdvance(line.text));
    }
    // The width is clamped to MUI_MAXMAX before it is narrowed to WORD.
    const auto textWidth = static_cast<WORD>(std::min(width + 2 * kPadding, int{MUI_MAXMAX}));
    const auto textHeight = static_cast<WORD>(
        std::min(static_cast<int>(lines.size()) * metrics.lineSpacing() + 2, int{MUI_MAXMAX}));
    MUI_MinMax* mm = msg->MinMaxInfo;
    const AreaData* area = AreaOf(obj);
    // A framed text counts as a field and gets the field widths.
    const bool field = area != nullptr && area->frame != MUIV_Frame_None;
    const int charWidth = metrics.averageCharWidth();
    const auto fieldMin = static_cast<WORD>(field ? kFieldMinChars * charWidth : 0);
    const auto fieldDef = static_cast<WORD>(field ? kFieldChars * charWidth : 0);
    // With setMin off, the text's own minimum drops to 0, but a field still keeps its own minimum.
    // With a 7 px average character, that is 28 px minimum and 140 px default.
    mm->MinWidth += std::max(data->setMin ? textWidth : WORD{0}, fieldMin);
    mm->DefWidth += std::max(textWidth, fieldDef);
    // Wide text may grow without limit, but the height stays exactly that of the lines.
    mm->MaxWidth = MUI_MAXMAX;
    mm->MinHeight += textHeight;
    mm->DefHeight += textHeight;
    mm->MaxHeight += textHeight;
    KeepFixedSize(obj, mm);
    return 0;
}

IPTR TextDraw(Class* cl, Object* obj, Msg msg)
{
    DoSuperMethodA(cl, obj, msg);
    QPainter* painter = DrawPainter(obj);
    if (painter == nullptr) {
        return 0;
    }
    const auto* data = InstData<TextData>(cl, obj);
    const std::vector<TextLine> lines = LinesOf(data);
    const QFontMetrics metrics(GadgetFont());
    const QRect box = InnerRect(obj).adjusted(kPadding, 0, -kPadding, 0);
    const int height = static_cast<int>(lines.size()) * metrics.lineSpacing();
    // The block of lines is centred vertically. When it is taller than the box, it starts above
    // the top.
    int y = box.top() + (box.height() - height) / 2;
    painter->setFont(GadgetFont());
    painter->setPen(Qt::black);
    for (const TextLine& line : lines) {
        painter->drawText(QRect(box.left(), y, box.width(), metrics.lineSpacing()),
                          line.alignment | Qt::AlignVCenter, line.text);
        y += metrics.lineSpacing();
    }
    return 0;
}

} // namespace

const ULONG kTextRecordSize = sizeof(TextData);

IPTR TextDispatcher(Class* cl, Object* obj, Msg msg)
{
    switch (msg->MethodID) {
    case OM_NEW:
        return TextNew(cl, obj, msg);
    case OM_DISPOSE:
        InstData<TextData>(cl, obj)->~TextData();
        return DoSuperMethodA(cl, obj, msg);
    case OM_SET:
        return TextSet(cl, obj, reinterpret_cast<opSet*>(msg));
    case OM_GET:
        return TextGet(cl, obj, reinterpret_cast<opGet*>(msg));
    case MUIM_AskMinMax:
        return TextAskMinMax(cl, obj, reinterpret_cast<MUIP_AskMinMax*>(msg));
    case MUIM_Draw:
        return TextDraw(cl, obj, msg);
    case MUIM_GetText: {
        auto* get = reinterpret_cast<MUIP_GetText*>(msg);
        // This reports the contents only, without preParse.
        CopyText(InstData<TextData>(cl, obj)->contents.c_str(), get->buffer, get->size);
        return TRUE;
    }
    default:
        return DoSuperMethodA(cl, obj, msg);
    }
}

} // namespace mui
