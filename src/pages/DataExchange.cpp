#include "pages/DataExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

#include "pages/UserPrompts.h"
#include "sheets/ControlId.h"

namespace vud {

namespace {

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
// What the C library's strtol skips before a number.
bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

QString TextOf(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return {};
}

void SetTextOf(QWidget* w, const QString& text) {
    // Only a real change is written, so the caret and the undo history of the box being typed in
    // survive a show that puts back what is already there.
    if (TextOf(w) == text) return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) return e->setText(text);
    if (auto* l = qobject_cast<QLabel*>(w)) return l->setText(text);
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->setTitle(text);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->setText(text);
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) return c->setEditText(text);
}

}  // namespace

std::optional<std::int32_t> ParseExchangeInt(const QString& fullText) {
    const QString text = fullText.left(31);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    const QChar first = i < n ? text[i] : QChar(u'\0');

    // strtol: more white space, a sign, digits; no digits means 0 and nothing consumed.
    qsizetype p = i;
    while (p < n && IsSpace(text[p])) ++p;
    bool negative = false;
    if (p < n && (text[p] == u'+' || text[p] == u'-')) {
        negative = text[p] == u'-';
        ++p;
    }
    std::int64_t magnitude = 0;
    const qsizetype digitsStart = p;
    while (p < n && text[p] >= u'0' && text[p] <= u'9') {
        magnitude = magnitude * 10 + (text[p].unicode() - u'0');
        if (magnitude > std::int64_t{1} << 32) magnitude = std::int64_t{1} << 32;  // saturate
        ++p;
    }
    std::int64_t value = 0;
    if (p == digitsStart) {
        p = i;  // nothing converted
    } else {
        value = negative ? -magnitude : magnitude;
        value = std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                         std::numeric_limits<std::int32_t>::max());
    }
    if (value == 0 && first != u'0') return std::nullopt;
    while (p < n && IsBlank(text[p])) ++p;
    if (p != n) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

QString FormatExchangeInt(std::int32_t value) {
    return QString::number(value);
}

PageExchange::PageExchange(QWidget& page, UserPrompts& prompts) : page_(page), prompts_(prompts) {}

QWidget* PageExchange::Control(int controlId) const {
    QWidget* w = FindControl(&page_, controlId);
    if (!w) throw std::logic_error("exchange: no control " + std::to_string(controlId));
    return w;
}

void PageExchange::Int(int controlId, std::int32_t* member) {
    items_.push_back({Control(controlId), member, nullptr});
}

void PageExchange::Text(int controlId, QString* member) {
    items_.push_back({Control(controlId), nullptr, member});
}

void PageExchange::Show() {
    const bool outer = !running_;
    running_ = true;
    for (const Item& item : items_) {
        SetTextOf(item.control,
                  item.intMember ? FormatExchangeInt(*item.intMember) : *item.textMember);
    }
    if (outer) running_ = false;
}

bool PageExchange::Read() {
    const bool outer = !running_;
    running_ = true;
    bool ok = true;
    for (const Item& item : items_) {
        const QString text = TextOf(item.control);
        if (item.textMember) {
            *item.textMember = text;
            continue;
        }
        const std::optional<std::int32_t> value = ParseExchangeInt(text);
        if (!value) {
            prompts_.Message(&page_, QString::fromUtf8(kIntegerPrompt));
            item.control->setFocus();
            if (auto* edit = qobject_cast<QLineEdit*>(item.control)) edit->selectAll();
            ok = false;
            break;
        }
        *item.intMember = *value;
    }
    if (outer) running_ = false;
    return ok;
}

std::function<void()> PageExchange::Guarded(std::function<void()> handler) {
    return [this, handler = std::move(handler)] {
        if (!running_) handler();
    };
}

void PageExchange::OnTextChanged(int controlId, std::function<void()> handler) {
    QWidget* w = Control(controlId);
    auto* edit = qobject_cast<QLineEdit*>(w);
    if (!edit)
        throw std::logic_error("exchange: control " + std::to_string(controlId) +
                               " is not an edit box");
    QObject::connect(edit, &QLineEdit::textChanged, &page_, Guarded(std::move(handler)));
}

void PageExchange::OnSelection(int controlId, std::function<void()> handler) {
    auto* combo = qobject_cast<QComboBox*>(Control(controlId));
    if (!combo)
        throw std::logic_error("exchange: control " + std::to_string(controlId) + " is not a list");
    // activated: the user chose an entry (mouse, keys or wheel); programmatic selection is silent.
    QObject::connect(combo, &QComboBox::activated, &page_, Guarded(std::move(handler)));
}

void PageExchange::OnClicked(int controlId, std::function<void()> handler) {
    auto* button = qobject_cast<QAbstractButton*>(Control(controlId));
    if (!button)
        throw std::logic_error("exchange: control " + std::to_string(controlId) +
                               " is not a button");
    QObject::connect(button, &QAbstractButton::clicked, &page_, Guarded(std::move(handler)));
}

}  // namespace vud
