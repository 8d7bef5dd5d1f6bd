// MUI_Request: a modal message box with a row of buttons. The buttons are given as
// one text, separated by "|" ("*" before a text makes it the default button); the
// leftmost answers 1, the next 2, and the rightmost 0, as does closing the box.
#include "../requesters.h"
#include "../window_private.h"
#include "gadgets_private.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdarg>
#include <cstdio>

namespace mui {

namespace {

// A text longer than this is cut.
constexpr int kMaxText = 64 * 1024;

struct Gadget {
    std::string text;
    bool isDefault = false;
};

std::vector<Gadget> SplitGadgets(const std::string& gadgets)
{
    std::vector<Gadget> result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = gadgets.find('|', start);
        Gadget gadget;
        gadget.text = gadgets.substr(start, bar == std::string::npos ? bar : bar - start);
        if (!gadget.text.empty() && gadget.text.front() == '*') {
            gadget.text.erase(0, 1);
            gadget.isDefault = true;
        }
        result.push_back(std::move(gadget));
        if (bar == std::string::npos) {
            return result;
        }
        start = bar + 1;
    }
}

std::string Format(CONST_STRPTR format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (length <= 0) {
        return std::string();
    }
    std::string text(static_cast<std::size_t>(std::min(length, kMaxText)) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.pop_back();
    return text;
}

std::string TitleOf(Object* app, CONST_STRPTR title)
{
    if (title != nullptr) {
        return title;
    }
    IPTR appTitle = 0;
    if (app != nullptr && GetAttr(MUIA_Application_Title, app, &appTitle) && appTitle != 0) {
        return reinterpret_cast<CONST_STRPTR>(appTitle);
    }
    return std::string();
}

// The box's text and its row of buttons; each button ends the box with its answer.
void Fill(QDialog& dialog, const RequestText& request)
{
    dialog.setWindowTitle(QtText(request.title));
    dialog.setModal(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* label = new QLabel(QtText(request.text));
    // The text may carry file names and other outside words: never read it as markup.
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setMargin(12);
    layout->addWidget(label);
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    const std::vector<Gadget> gadgets = SplitGadgets(request.gadgets);
    const auto count = static_cast<LONG>(gadgets.size());
    for (LONG i = 0; i < count; ++i) {
        auto* button = new QPushButton(QtText(gadgets[i].text));
        button->setDefault(gadgets[i].isDefault);
        const int answer = i + 1 == count ? 0 : i + 1;
        QObject::connect(button, &QPushButton::clicked, &dialog,
                         [&dialog, answer] { dialog.done(answer); });
        row->addWidget(button);
    }
}

// The box waits for its answer as the program's loop waits, for CTRL-C too (SIGINT
// and SIGTERM arrive as it): a break answers it as closing it does, its cancelling
// choice, and stays for the loop, which then ends the program.
LONG RunDialog(Object* window, const RequestText& request)
{
    WindowData* parent = WindowOf(window);
    QDialog dialog(parent != nullptr && parent->open ? parent->widget : nullptr);
    Fill(dialog, request);
    const BYTE bit = AllocSignal(-1);
    if (bit < 0) {
        return dialog.exec();
    }
    const ULONG answered = 1UL << bit;
    Task* self = FindTask(nullptr);
    QObject::connect(&dialog, &QDialog::finished, &dialog,
                     [self, answered] { Signal(self, answered); });
    dialog.show();
    const ULONG got = Wait(answered | SIGBREAKF_CTRL_C);
    QObject::disconnect(&dialog, &QDialog::finished, nullptr, nullptr);
    if ((got & SIGBREAKF_CTRL_C) != 0) {
        SetSignal(SIGBREAKF_CTRL_C, SIGBREAKF_CTRL_C);
        if ((got & answered) == 0) {
            dialog.reject();
        }
    }
    FreeSignal(bit);
    return dialog.result();
}

RequestAnswerer g_answerer = RunDialog;

} // namespace

bool SaveRequestPicture(const RequestText& request, CONST_STRPTR path)
{
    QDialog dialog;
    Fill(dialog, request);
    dialog.adjustSize();
    return path != nullptr && dialog.grab().save(QString::fromUtf8(path), "PNG");
}

RequestAnswerer SetRequestAnswerer(RequestAnswerer answerer)
{
    const RequestAnswerer previous = g_answerer;
    g_answerer = answerer != nullptr ? answerer : RunDialog;
    return previous;
}

} // namespace mui

using namespace mui;

LONG MUI_Request(Object* app, Object* window, LONG flags, CONST_STRPTR title, CONST_STRPTR gadgets,
                 CONST_STRPTR format, ...)
{
    EnsureQt();
    if (!InMainTask() || gadgets == nullptr || gadgets[0] == '\0' || format == nullptr) {
        return 0;
    }
    RequestText request;
    va_list args;
    va_start(args, format);
    request.text = Format(format, args);
    va_end(args);
    request.title = TitleOf(app, title);
    request.gadgets = gadgets;
    return g_answerer(window, request);
}
