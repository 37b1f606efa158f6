/*
 * Moves values between the fields of a record and the controls of a page through a table of rows,
 * each pairing a control with a function that locates its field. Loading copies a field into its
 * row and showing writes the row to its control. A user's change takes the way back: a signal
 * reaches Handle, which reads the controls, stores the row, runs the row's after step and
 * refreshes the marks. While running_ is set, signals raised by the exchange's own writes are
 * ignored. Handlers hold row indexes, so rows must keep their places once added.
 */
#include "pages/DataExchange.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QValidator>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

#include "data/Cp949.h"
#include "pages/EditRecorder.h"
#include "pages/PageTemplate.h"
#include "pages/SpinButton.h"
#include "prompts/UserPrompts.h"
#include "sheets/ControlId.h"

namespace vud {

namespace {

// Narrower than IsSpace: ParseExchangeInt allows just these two around a number, so a line break
// after the digits makes the text invalid.
bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}
// What the C library's strtol skips before a number.
bool IsSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\v' || c == u'\f' || c == u'\r';
}

// strtol from position `from`: more white space, a sign, decimal digits, clamped to 32 bits.
struct LeadingNumber {
    std::int32_t value = 0;
    qsizetype end = 0;  // after the digits; `from` when there were none
};
// Returns both the number and where it stopped, so callers can decide whether trailing text
// matters. For "  -12ab" from position 0 the spaces and sign are passed, the value is -12 and end
// is 5.
LeadingNumber ScanNumber(const QString& text, qsizetype from) {
    const qsizetype n = text.size();
    qsizetype p = from;
    while (p < n && IsSpace(text[p])) ++p;
    bool negative = false;
    if (p < n && (text[p] == u'+' || text[p] == u'-')) {
        negative = text[p] == u'-';
        ++p;
    }
    // Kept in 64 bits and capped at 2^32, so a digit string of any length cannot overflow the
    // multiplication. The cap lies beyond both 32-bit limits, so the clamp below still gives the
    // right limit: "99999999999" becomes 2147483647.
    std::int64_t magnitude = 0;
    const qsizetype digitsStart = p;
    while (p < n && text[p] >= u'0' && text[p] <= u'9') {
        magnitude = magnitude * 10 + (text[p].unicode() - u'0');
        if (magnitude > std::int64_t{1} << 32) magnitude = std::int64_t{1} << 32;  // saturate
        ++p;
    }
    // Without digits nothing counts as consumed, not even the spaces or a sign already passed, so
    // a lone "-" gives 0 with end at the starting position.
    if (p == digitsStart) return {0, from};
    const std::int64_t value = std::clamp<std::int64_t>(negative ? -magnitude : magnitude,
                                                        std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max());
    return {static_cast<std::int32_t>(value), p};
}

// Widgets of other types give an empty string. A group box's text is its title and a list's is the
// entry it shows.
QString TextOf(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    return {};
}

// A list that is not editable and widgets of other types are left as they are. Setting an edit box
// raises textChanged, which is why ShowRow runs with running_ set.
void SetTextOf(QWidget* w, const QString& text) {
    // Only a real change is written, so the caret and the undo history of the box being typed in
    // survive a show that puts back what is already there.
    if (TextOf(w) == text) return;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        e->setText(text);
        // A box that is not being typed in shows the start of its text, leading digits first.
        if (!e->hasFocus()) e->setCursorPosition(0);
        return;
    }
    if (auto* l = qobject_cast<QLabel*>(w)) return l->setText(text);
    if (auto* g = qobject_cast<QGroupBox*>(w)) return g->setTitle(text);
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return b->setText(text);
    if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable()) return c->setEditText(text);
}

// Widens every integer field to the 32 bits a row holds. An unsigned 0xFFFFFFFF comes out as -1,
// and Set turns it back into the same bits. Text fields and an absent field give 0.
std::int32_t Get(const FieldPtr& p) {
    if (auto* i32 = std::get_if<std::int32_t*>(&p)) return **i32;
    if (auto* i16 = std::get_if<std::int16_t*>(&p)) return **i16;
    if (auto* u32 = std::get_if<std::uint32_t*>(&p)) return static_cast<std::int32_t>(**u32);
    return 0;
}

// A 16-bit field keeps the low 16 bits, so 70000 would be stored as 4464; limits have to be
// applied before this call, as Store does for integer and converted rows. Text and absent fields
// are not touched.
void Set(const FieldPtr& p, std::int32_t value) {
    if (auto* i32 = std::get_if<std::int32_t*>(&p)) **i32 = value;
    if (auto* i16 = std::get_if<std::int16_t*>(&p)) **i16 = static_cast<std::int16_t>(value);
    if (auto* u32 = std::get_if<std::uint32_t*>(&p)) **u32 = static_cast<std::uint32_t>(value);
}

// These kinds are read from a selection or from check marks, so there is no text to parse and no
// input to refuse. Handle and ReadRow treat them apart for that reason.
bool IsChoice(RowKind::Kind kind) {
    return kind == RowKind::List || kind == RowKind::CheckList || kind == RowKind::Radio;
}

// Runs a handler when the watched widget gains the focus.
class FocusInFilter : public QObject {
public:
    FocusInFilter(std::function<void()> handler, QObject* parent)
        : QObject(parent), handler_(std::move(handler)) {}
    // Returning false lets the widget still process the focus event itself.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusIn) handler_();
        return false;
    }

private:
    std::function<void()> handler_;
};

// A field's bytes in the record.
std::span<const char> BytesOf(const FieldPtr& p) {
    // The length is that of the field pointed to, so a 16-bit field gives two bytes and a text
    // field its whole width. An absent field gives an empty span, which callers take as nothing to
    // compare.
    return std::visit(
        [](const auto& f) -> std::span<const char> {
            using F = std::decay_t<decltype(f)>;
            if constexpr (std::is_same_v<F, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<F, std::span<char>>) {
                return f;
            } else {
                return {reinterpret_cast<const char*>(f), sizeof(*f)};
            }
        },
        p);
}

// The same field in another copy of its block, whose bytes start at `bytes`.
FieldPtr Rebased(const FieldPtr& p, const void* bytes) {
    // Keeps the kind and size of the field and swaps just the address, so ValueText can decode the
    // base bytes by the same rules as the current ones.
    return std::visit(
        [bytes](const auto& f) -> FieldPtr {
            using F = std::decay_t<decltype(f)>;
            // Only read through: the base is never written.
            auto* at = const_cast<void*>(bytes);
            if constexpr (std::is_same_v<F, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<F, std::span<char>>) {
                return std::span<char>(static_cast<char*>(at), f.size());
            } else {
                return static_cast<F>(at);
            }
        },
        p);
}

// Turns a caption into a plain name: " &Gold : " loses the ampersand and outer spaces, then one
// colon, and the second trim removes the space left before it, giving "Gold".
QString WithoutMnemonic(QString text) {
    text.remove(u'&');
    text = text.trimmed();
    if (text.endsWith(u':')) text.chop(1);
    return text.trimmed();
}

// The strip along the left edge of a control whose field differs from its base. The orange
// reads on light and dark backgrounds alike; the label's bold face says the same without colour.
class ChangeStrip final : public QWidget {
public:
    static inline const QString kName = QStringLiteral("changeMark");
    static constexpr QColor kColour{0xE0, 0x6C, 0x00};

    explicit ChangeStrip(QWidget* control) : QWidget(control) {
        setObjectName(kName);
        // The strip covers the control's left edge, so clicks there have to pass through to the
        // control.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Its own role: a box's children would fill with the box's base colour.
        setBackgroundRole(QPalette::Window);
        setAutoFillBackground(true);
        QPalette colours = palette();
        colours.setColor(QPalette::Window, kColour);
        setPalette(colours);
    }
};

// Hands a control's mouse context-menu events to a handler; true from it takes the event.
class ContextMenuFilter final : public QObject {
public:
    ContextMenuFilter(std::function<bool(QPoint)> handler, QObject* parent)
        : QObject(parent), handler_(std::move(handler)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu) return false;
        const auto* menu = static_cast<QContextMenuEvent*>(event);
        // A menu asked for by keyboard is left to the control's own handling, and so is a mouse
        // request the handler turns down.
        return menu->reason() == QContextMenuEvent::Mouse && handler_(menu->globalPos());
    }

private:
    std::function<bool(QPoint)> handler_;
};

// The label standing on the row of the control, to its left, nearest to it.
QLabel* LabelBeside(const QWidget* control) {
    // Works from geometry alone, so the controls must be laid out first. With a box whose left
    // edge is 143, a label may end at 145 at most, and its vertical centre must lie within the
    // box's height widened by 2 pixels at each end.
    const QWidget* parent = control->parentWidget();
    if (!parent) return nullptr;
    const QRect box = control->geometry();
    QLabel* nearest = nullptr;
    // Direct children of the same parent share one coordinate system with the control, which the
    // comparisons below depend on.
    for (QLabel* label : parent->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        const QRect r = label->geometry();
        if (label->text().trimmed().isEmpty() || r.right() > box.left() + 2) continue;
        if (r.center().y() < box.top() - 2 || r.center().y() > box.bottom() + 2) continue;
        if (!nearest || r.right() > nearest->geometry().right()) nearest = label;
    }
    return nearest;
}

// Throws when a control is not of the type its row needs, so a wrong table entry shows up while
// the page is being built. The plain static_casts in ShowRow, Take and Store rely on Connect
// having made this check.
template <typename T>
T* As(QWidget* w, int id, const char* what) {
    auto* t = qobject_cast<T*>(w);
    if (!t) throw std::logic_error("exchange: control " + std::to_string(id) + " is not " + what);
    return t;
}

}  // namespace

// Stricter than LeadingInt: apart from blanks around it, the number must be the whole text. " 12 "
// gives 12, while "12a" and an empty box give no value. Characters after the 31st are not looked
// at.
std::optional<std::int32_t> ParseExchangeInt(const QString& fullText) {
    const QString text = fullText.left(31);
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    const QChar first = i < n ? text[i] : QChar(u'\0');
    const LeadingNumber number = ScanNumber(text, i);
    // ScanNumber also returns 0 when it finds no digits, so a zero counts just when the first
    // character after the blanks is '0'. This refuses "" and "-", and "-0" as well.
    if (number.value == 0 && first != u'0') return std::nullopt;
    qsizetype p = number.end;
    while (p < n && IsBlank(text[p])) ++p;
    if (p != n) return std::nullopt;
    return number.value;
}

QString FormatExchangeInt(std::int32_t value) {
    return QString::number(value);
}

// Takes what number there is and ignores the rest: "12abc" gives 12 and "abc" gives 0, with no
// sign of failure.
std::int32_t LeadingInt(const QString& text) {
    return ScanNumber(text, 0).value;
}

PageExchange::PageExchange(QWidget& page, UserPrompts& prompts) : page_(page), prompts_(prompts) {}

// Answers from a cache, but trusts an entry only if the widget still exists and still carries the
// ID. Otherwise the cache is rebuilt, so asking for an ID that is not on the page searches all its
// widgets each time.
QWidget* PageExchange::FindControl(int controlId) const {
    const auto indexed = controlIndex_.find(controlId);
    if (indexed != controlIndex_.end() && indexed->second &&
        ControlId(indexed->second) == controlId) {
        return indexed->second;
    }
    // Unknown, gone or renumbered: the page's widgets as they are now.
    controlIndex_.clear();
    // The first widget found with an ID keeps it; later ones with the same ID are not entered.
    for (QWidget* w : page_.findChildren<QWidget*>()) controlIndex_.try_emplace(ControlId(w), w);
    const auto found = controlIndex_.find(controlId);
    return found == controlIndex_.end() ? nullptr : found->second.data();
}

// For IDs that must exist: throws where FindControl would return null.
QWidget* PageExchange::Control(int controlId) const {
    QWidget* w = FindControl(controlId);
    if (!w) throw std::logic_error("exchange: no control " + std::to_string(controlId));
    return w;
}

PageExchange::Row& PageExchange::RowOf(int controlId) {
    return const_cast<Row&>(std::as_const(*this).RowOf(controlId));
}

// The first row with the ID wins, and an unknown ID throws. The references handed out point into
// rows_ and do not survive adding a row.
const PageExchange::Row& PageExchange::RowOf(int controlId) const {
    for (const Row& row : rows_) {
        if (row.id == controlId) return row;
    }
    throw std::logic_error("exchange: no row for control " + std::to_string(controlId));
}

// Builds the row, limits what its box accepts, then connects its signals. It loads nothing, so the
// control keeps its content until LoadAndShow or a similar call.
void PageExchange::AddRow(int id, RowKind kind, int textBytes, const ElementSelector* selector,
                          std::function<FieldPtr()> locate) {
    Row row{id,    kind, {Control(id)}, std::move(locate), {}, selector, {}, 0, {}, false, false,
            false, {}};
    // The buttons of a group must have consecutive IDs: with id 1010 and three buttons, 1010, 1011
    // and 1012 are taken, and their positions 0 to 2 are the stored values.
    for (int i = 1; i < kind.buttons; ++i) row.controls.push_back(Control(id + i));
    if (kind.kind == RowKind::Text) {
        auto* edit = As<QLineEdit>(row.controls[0], id, "an edit box");
        // Keeps the text within the field's bytes while it is being typed, which Store depends on.
        // The box owns the validator.
        edit->setValidator(new Cp949Validator(textBytes, edit));
    }
    if (auto* digits =
            row.controls[0]->findChild<DigitsValidator*>(QString(), Qt::FindDirectChildrenOnly))
        digits->SetHighest(kind.highest);
    rows_.push_back(std::move(row));
    // The row must already be in rows_, as Connect and the handlers reach it by index. A reference
    // held in a handler would dangle when a later row makes the vector grow.
    Connect(rows_.size() - 1);
    const std::size_t index = rows_.size() - 1;
    for (QWidget* control : rows_[index].controls) {
        // The filter belongs to the control and goes with it. It passes the control itself along,
        // since a row of several buttons has one menu position for each.
        auto* filter = new ContextMenuFilter(
            [this, index, control](QPoint at) { return OfferRevert(index, control, at); }, control);
        control->installEventFilter(filter);
        // A list's right clicks arrive at its viewport.
        if (auto* area = qobject_cast<QAbstractScrollArea*>(control))
            area->viewport()->installEventFilter(filter);
    }
}

// A row without a locate function takes part in showing alone; loading, reading and marking pass
// over it. It starts with the caption the control has now, so the first Show changes nothing until
// SetText gives another.
void PageExchange::Label(int controlId) {
    QWidget* w = Control(controlId);
    rows_.push_back({controlId,
                     {RowKind::Text},
                     {w},
                     {},
                     {},
                     nullptr,
                     {},
                     0,
                     TextOf(w),
                     false,
                     false,
                     false,
                     {}});
}

// ShowRow calls the function anew at each show, so the figure follows its sources without being
// loaded. Nothing is read back from the control.
void PageExchange::Computed(int controlId, std::function<std::int32_t()> value) {
    rows_.push_back({controlId,
                     {},
                     {Control(controlId)},
                     {},
                     std::move(value),
                     nullptr,
                     {},
                     0,
                     {},
                     false,
                     false,
                     false,
                     {}});
}

// The step runs after the row's field is stored, by Handle or Revert, but not after PutValue or
// PutText. It must not add rows, because it is called from inside its own row, which a growing
// vector would move.
void PageExchange::After(int controlId, std::function<void()> step) {
    RowOf(controlId).after = std::move(step);
}

void PageExchange::Connect(std::size_t index) {
    const Row& row = rows_[index];
    // Show writes to the controls and so raises these same signals; without the check each show
    // would store rows back while others are still to be shown.
    auto handler = [this, index] {
        if (!running_) Handle(index);
    };
    switch (row.kind.kind) {
        case RowKind::Int:
        case RowKind::Text:
        case RowKind::Converted: {
            auto* edit = As<QLineEdit>(row.controls[0], row.id, "an edit box");
            // Such a box is stored on Enter or when the focus leaves it, not at each key.
            // textEdited comes from the user's typing and not from setText, so leaving an
            // untouched box stores nothing.
            if (row.kind.appliesWhenDone) {
                QObject::connect(edit, &QLineEdit::editingFinished, &connections_, [this, index] {
                    if (!running_ && rows_[index].pending) Handle(index);
                });
                QObject::connect(edit, &QLineEdit::textEdited, &connections_,
                                 [this, index] { rows_[index].pending = true; });
            } else {
                QObject::connect(edit, &QLineEdit::textChanged, &connections_, handler);
            }
            break;
        }
        case RowKind::List:
            // activated: the user chose an entry; a selection made by the program is silent.
            QObject::connect(As<QComboBox>(row.controls[0], row.id, "a list"),
                             &QComboBox::activated, &connections_, handler);
            break;
        case RowKind::CheckList: {
            auto* list = As<QListWidget>(row.controls[0], row.id, "a check list");
            // A tick by itself stores nothing unless the row asks for every check; otherwise it is
            // picked up at the next change of line or focus gain, or through Notify.
            QObject::connect(list, &QListWidget::currentRowChanged, &connections_, handler);
            list->installEventFilter(new FocusInFilter(handler, list));
            if (row.kind.storesEveryCheck)
                QObject::connect(list, &QListWidget::itemChanged, &connections_, handler);
            break;
        }
        case RowKind::Radio:
            // clicked is not raised by setChecked, so a selection made by ShowRow does not come
            // back here.
            for (QWidget* w : row.controls) {
                QObject::connect(As<QAbstractButton>(w, row.id, "a button"),
                                 &QAbstractButton::clicked, &connections_, handler);
            }
            break;
    }
}

// The path of every user change to a field row. A row whose field is absent at the moment, such as
// on a page with no record bound, is left alone.
void PageExchange::Handle(std::size_t index) {
    Row& row = rows_[index];
    // Cleared first, so that an editingFinished raised again during this call finds nothing left
    // to store.
    row.pending = false;
    if (std::holds_alternative<std::monostate>(row.locate())) return;
    const bool typing = !IsChoice(row.kind.kind) && !row.kind.appliesWhenDone;
    // The scope lasts to the end of the method, so the store and whatever the after step changes
    // fall within the same edit. Boxes stored key by key are told apart from single choices.
    EditScope edit(recorder_, page_, row.id, typing ? EditKind::Typing : EditKind::Choice);
    // Reading stops at the first bad integer, and the result is not consulted. Rows ahead of that
    // box have taken their new text, while it and the rows behind it keep their former values, so
    // the order in which rows are added decides what gets stored.
    if (!IsChoice(row.kind.kind) || row.kind.readsBoxes) Read();
    // A choice cannot hold a bad value: what the control shows now is stored.
    if (IsChoice(row.kind.kind)) Take(row);
    Store(row);
    if (row.after) row.after();
    UpdateMarks();
}

// Stores what has been typed into boxes that wait for the focus to leave, for moments when the
// values are needed sooner.
void PageExchange::ApplyPending() {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].pending && !running_) Handle(i);
    }
}

// Makes a selection set by the program count as the user's, since setCurrentIndex does not raise
// activated. The Common page's wheel handler does this after each step. Calls during a show or
// read are ignored, and a row without a field throws.
void PageExchange::Notify(int controlId) {
    const auto it = std::find_if(rows_.begin(), rows_.end(),
                                 [controlId](const Row& row) { return row.id == controlId; });
    if (it == rows_.end() || !it->locate)
        throw std::logic_error("exchange: no field row for control " + std::to_string(controlId));
    if (!running_) Handle(static_cast<std::size_t>(it - rows_.begin()));
}

// Fills the row, not the control. When the field is absent the row keeps its last value, which a
// following Show would then display.
void PageExchange::Load(Row& row) {
    if (!row.locate) return;
    const FieldPtr p = row.locate();
    if (std::holds_alternative<std::monostate>(p)) return;
    if (auto* bytes = std::get_if<std::span<char>>(&p)) {
        row.text = QString::fromStdString(FieldToUtf8(bytes->data(), bytes->size()));
        return;
    }
    row.value = Get(p);
    if (row.kind.kind == RowKind::Converted) row.text = row.kind.toText(row.value);
}

void PageExchange::LoadAndShow() {
    for (Row& row : rows_) Load(row);
    Show();
}

// Selectors are compared by address, so the caller must pass the same object the rows were added
// with. Reloads just the rows that depend on it and leaves showing to the caller.
void PageExchange::LoadSelectedBy(const ElementSelector& selector) {
    for (Row& row : rows_) {
        if (row.selector == &selector) Load(row);
    }
}

// To be called with running_ set, as the writes below raise the signals Connect listens to.
void PageExchange::ShowRow(Row& row) {
    QWidget* w = row.controls[0];
    if (row.computed) row.value = row.computed();
    switch (row.kind.kind) {
        case RowKind::Int:
            SetTextOf(w, FormatExchangeInt(row.value));
            break;
        case RowKind::Text:
        case RowKind::Converted:
            SetTextOf(w, row.text);
            break;
        case RowKind::List: {
            auto* list = static_cast<QComboBox*>(w);
            // With first 1, a value of 3 selects entry 2. The subtraction is done in 64 bits so an
            // extreme value cannot overflow. A value with no entry shows an empty selection, and
            // Take then leaves the row's value as it was.
            const std::int64_t position = std::int64_t{row.value} - row.kind.first;
            list->setCurrentIndex(
                position >= 0 && position < list->count() ? static_cast<int>(position) : -1);
            break;
        }
        case RowKind::CheckList: {
            auto* list = static_cast<QListWidget*>(w);
            list->setCurrentRow(0);
            const auto mask = static_cast<std::uint32_t>(row.value);
            for (int n = 0; n < list->count(); ++n) {
                const bool set = n < 32 && (mask >> n & 1u) != 0;
                list->item(n)->setCheckState(set ? Qt::Checked : Qt::Unchecked);
            }
            break;
        }
        case RowKind::Radio:
            for (std::size_t i = 0; i < row.controls.size(); ++i) {
                auto* button = static_cast<QAbstractButton*>(row.controls[i]);
                // Exclusive buttons cannot all be cleared; a value outside the group clears all.
                const bool exclusive = button->autoExclusive();
                button->setAutoExclusive(false);
                button->setChecked(static_cast<std::int64_t>(i) == row.value);
                button->setAutoExclusive(exclusive);
            }
            break;
    }
}

void PageExchange::Show() {
    // A nested call leaves the flag to the outermost one; clearing it early would let the rest of
    // the outer show trigger stores.
    const bool outer = !running_;
    running_ = true;
    for (Row& row : rows_) ShowRow(row);
    if (outer) running_ = false;
    UpdateMarks();
}

void PageExchange::Take(Row& row) {
    switch (row.kind.kind) {
        case RowKind::List: {
            const int position = static_cast<QComboBox*>(row.controls[0])->currentIndex();
            // No selection means the value has no entry in the list, so the row's value is kept
            // rather than overwritten with a false position.
            if (position >= 0) row.value = row.kind.first + position;
            break;
        }
        case RowKind::CheckList: {
            auto* list = static_cast<QListWidget*>(row.controls[0]);
            std::uint32_t mask = 0;
            for (int n = 0; n < std::min(list->count(), 32); ++n) {
                if (list->item(n)->checkState() == Qt::Checked) mask |= 1u << n;
            }
            row.value = static_cast<std::int32_t>(mask);
            break;
        }
        case RowKind::Radio:
            for (std::size_t i = 0; i < row.controls.size(); ++i) {
                if (static_cast<QAbstractButton*>(row.controls[i])->isChecked())
                    row.value = static_cast<std::int32_t>(i);
            }
            break;
        default:
            break;
    }
}

bool PageExchange::ReadRow(Row& row) {
    if (!row.locate) return true;  // shown only
    if (IsChoice(row.kind.kind)) {
        Take(row);
        return true;
    }
    QWidget* w = row.controls[0];
    // Text and converted boxes are taken as they stand; a converted text is turned into its number
    // when stored.
    if (row.kind.kind != RowKind::Int) {
        row.text = TextOf(w);
        return true;
    }
    const std::optional<std::int32_t> value = ParseExchangeInt(TextOf(w));
    if (!value) {
        // The row's value stays as it was. The focus and the selected text let the user type a
        // replacement at once.
        prompts_.Message(&page_, QString::fromUtf8(kIntegerPrompt));
        w->setFocus();
        if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->selectAll();
        return false;
    }
    row.value = *value;
    return true;
}

bool PageExchange::Read() {
    const bool outer = !running_;
    // The prompt can take the focus from a box and so raise editingFinished, which must not start
    // another store in the middle of this read.
    running_ = true;
    bool ok = true;
    for (Row& row : rows_) {
        if (!ReadRow(row)) {
            ok = false;
            break;
        }
    }
    if (outer) running_ = false;
    return ok;
}

// Writes the row to its field without looking at the control's text. The row must have a locate
// function.
void PageExchange::Store(Row& row) {
    const FieldPtr p = row.locate();
    if (auto* bytes = std::get_if<std::span<char>>(&p)) {
        // The box only takes what fits the field in CP949, so this always stores.
        SetFieldFromUtf8(bytes->data(), bytes->size(), row.text.toStdString());
        return;
    }
    if (row.kind.kind == RowKind::Converted) {
        Set(p, std::clamp(row.kind.fromText(row.text), row.kind.lowest, row.kind.highest));
        return;
    }
    if (row.kind.kind == RowKind::Int) {
        // With limits 1 and 10, a typed 0 is stored as 1. The row takes the limited value too, but
        // the box keeps the 0 until the next Show.
        row.value = std::clamp(row.value, row.kind.lowest, row.kind.highest);
    }
    if (row.kind.kind == RowKind::CheckList && row.kind.keepsUnlistedBits) {
        const int lines = static_cast<QListWidget*>(row.controls[0])->count();
        // The bits the list has lines for. Bits above them are kept from the field: with three
        // lines the mask is 7, so a stored 25 and a shown 2 give 24 + 2 = 26. From 32 lines on all
        // bits are listed, as shifting by 32 would be undefined.
        const std::uint32_t listed = lines >= 32 ? ~0u : (1u << lines) - 1u;
        const auto stored = static_cast<std::uint32_t>(Get(p));
        const auto shown = static_cast<std::uint32_t>(row.value);
        row.value = static_cast<std::int32_t>((stored & ~listed) | (shown & listed));
    }
    Set(p, row.value);
}

// Writes the field from the program's side. The control, the after step and the marks are not
// touched, so the caller has to show the result.
void PageExchange::PutValue(int controlId, std::int32_t value) {
    Row& row = RowOf(controlId);
    if (!row.locate)
        throw std::logic_error("exchange: no field row for " + std::to_string(controlId));
    row.value = value;
    Store(row);
}

bool PageExchange::PutText(int controlId, const QString& text) {
    Row& row = RowOf(controlId);
    if (!row.locate || row.kind.kind != RowKind::Text)
        throw std::logic_error("exchange: no text row for " + std::to_string(controlId));
    // What the box itself would accept.
    if (const QValidator* v =
            As<QLineEdit>(row.controls[0], controlId, "an edit box")->validator()) {
        // validate may alter the string it is given, so it gets a copy. On refusal neither the row
        // nor the field has changed.
        QString input = text;
        int pos = 0;
        if (v->validate(input, pos) != QValidator::Acceptable) return false;
    }
    row.text = text;
    Store(row);
    return true;
}

// The value the row last loaded, read or stored, which may differ from what the control shows at
// this moment.
std::int32_t PageExchange::Value(int controlId) const {
    return RowOf(controlId).value;
}

const QString& PageExchange::Text(int controlId) const {
    return RowOf(controlId).text;
}

// Changes the row alone; the control follows at the next Show.
void PageExchange::SetText(int controlId, const QString& text) {
    RowOf(controlId).text = text;
}

// Wraps a page's own handler like a field change: silent while the exchange is writing, and run
// inside an edit scope. Unlike Handle it neither reads the boxes nor refreshes the marks, so the
// handler must do what it needs of that.
std::function<void()> PageExchange::Guarded(int controlId, std::function<void()> handler) {
    return [this, controlId, handler = std::move(handler)] {
        if (running_) return;
        EditScope edit(recorder_, page_, controlId, EditKind::Choice);
        handler();
    };
}

// This comes on top of a row's own connection. Qt calls slots in the order they were connected, so
// for a box whose row was added earlier the field is stored before this handler runs.
void PageExchange::OnTextChanged(int controlId, std::function<void()> handler) {
    QObject::connect(As<QLineEdit>(Control(controlId), controlId, "an edit box"),
                     &QLineEdit::textChanged, &connections_,
                     Guarded(controlId, std::move(handler)));
}

void PageExchange::OnSelection(int controlId, std::function<void()> handler) {
    QObject::connect(As<QComboBox>(Control(controlId), controlId, "a list"), &QComboBox::activated,
                     &connections_, Guarded(controlId, std::move(handler)));
}

void PageExchange::OnClicked(int controlId, std::function<void()> handler) {
    QObject::connect(As<QAbstractButton>(Control(controlId), controlId, "a button"),
                     &QAbstractButton::clicked, &connections_,
                     Guarded(controlId, std::move(handler)));
}

void PageExchange::OnScrolled(int controlId, std::function<void()> handler) {
    QObject::connect(As<CSpinButton>(Control(controlId), controlId, "a spin button"),
                     &CSpinButton::Scrolled, &connections_, Guarded(controlId, std::move(handler)));
}

std::size_t PageExchange::RowIndex(int controlId) const {
    return static_cast<std::size_t>(&RowOf(controlId) - rows_.data());
}

// Null covers several cases alike: no recorder, a row that is only shown, an absent field, or no
// base known to the recorder. Callers treat them all as nothing to compare with.
const void* PageExchange::BaseField(const Row& row) const {
    if (!recorder_ || !row.locate) return nullptr;
    const std::span<const char> bytes = BytesOf(row.locate());
    if (bytes.empty()) return nullptr;
    return recorder_->BaseOf(bytes.data(), bytes.size());
}

// Takes the field apart from the row so that a base copy can be put in words too. A value the
// control has no wording for, such as one past the end of a list or a mask with no listed bit,
// falls through to the plain number.
QString PageExchange::ValueText(const Row& row, const FieldPtr& field) const {
    if (const auto* text = std::get_if<std::span<char>>(&field))
        return QString::fromStdString(FieldToUtf8(text->data(), text->size()));
    const std::int32_t value = Get(field);
    switch (row.kind.kind) {
        case RowKind::Converted:
            return row.kind.toText(value);
        case RowKind::List: {
            const auto* list = static_cast<const QComboBox*>(row.controls[0]);
            const std::int64_t position = std::int64_t{value} - row.kind.first;
            if (position >= 0 && position < list->count())
                return list->itemText(static_cast<int>(position));
            break;
        }
        case RowKind::CheckList: {
            const auto* list = static_cast<const QListWidget*>(row.controls[0]);
            QStringList lines;
            for (int n = 0; n < std::min(list->count(), 32); ++n) {
                if (static_cast<std::uint32_t>(value) >> n & 1u) lines << list->item(n)->text();
            }
            if (!lines.isEmpty()) return lines.join(QStringLiteral(", "));
            break;
        }
        case RowKind::Radio:
            if (value >= 0 && static_cast<std::size_t>(value) < row.controls.size()) {
                return WithoutMnemonic(
                    static_cast<const QAbstractButton*>(row.controls[value])->text());
            }
            break;
        default:
            break;
    }
    return FormatExchangeInt(value);
}

QString PageExchange::BaseText(int controlId) const {
    const Row& row = RowOf(controlId);
    const void* base = BaseField(row);
    return base ? ValueText(row, Rebased(row.locate(), base)) : QString();
}

bool PageExchange::Marked(int controlId) const {
    return RowOf(controlId).marked;
}

QLabel* PageExchange::LabelOf(Row& row) {
    // A failed search is remembered as well, so the geometry is examined once per row. The first
    // call must therefore come after the controls have their places.
    if (!row.labelFound) {
        row.label = LabelBeside(row.controls[0]);
        row.labelFound = true;
    }
    return row.label;
}

void PageExchange::MarkRow(Row& row, bool marked) {
    // Work is done just when the mark flips. The tip names the base value and not the current one,
    // so it stays right while the user goes on editing.
    if (row.marked == marked) return;
    row.marked = marked;
    const QString tip =
        marked ? QCoreApplication::translate("PageExchange", "Base value: %1").arg(BaseText(row.id))
               : QString();
    for (QWidget* control : row.controls) {
        // Found by name: without a meta-object of its own, the strip's type would match any
        // child widget (a list's drop-down).
        QWidget* strip =
            control->findChild<QWidget*>(ChangeStrip::kName, Qt::FindDirectChildrenOnly);
        if (!strip && marked) strip = new ChangeStrip(control);
        if (strip) {
            // The control's height is taken when the mark flips. The strip is hidden rather than
            // deleted, ready for the next change.
            strip->setGeometry(0, 0, 4, control->height());
            strip->setVisible(marked);
        }
        control->setToolTip(tip);
        // Without a label, the control itself says it in bold.
        if (!LabelOf(row)) {
            QFont font = control->font();
            font.setBold(marked);
            control->setFont(font);
        }
    }
}

// Called after each store and show. Without a recorder there is no base, and marks stay off.
void PageExchange::UpdateMarks() {
    if (!recorder_) return;
    bool any = false;
    std::vector<QLabel*> boldLabels;
    for (Row& row : rows_) {
        if (!row.locate) continue;
        const FieldPtr field = row.locate();
        const std::span<const char> bytes = BytesOf(field);
        const void* base = bytes.empty() ? nullptr : recorder_->BaseOf(bytes.data(), bytes.size());
        // Compares the field's whole width, so two texts that read the same still differ if the
        // bytes behind their end do.
        const bool marked = base && std::memcmp(base, bytes.data(), bytes.size()) != 0;
        MarkRow(row, marked);
        any |= marked;
        if (marked) boldLabels.push_back(LabelOf(row));
    }
    // A label shared by several rows (a row of boxes) is bold while one of them is marked.
    for (Row& row : rows_) {
        // Bold is settled in a second pass because one label can serve several rows; done in the
        // first, an unmarked row could undo what a marked neighbour had set. A label not yet
        // looked up belongs to a row that was never marked.
        QLabel* label = row.labelFound ? row.label.data() : nullptr;
        if (!label) continue;
        const bool bold =
            std::find(boldLabels.begin(), boldLabels.end(), label) != boldLabels.end();
        if (label->font().bold() != bold) {
            QFont font = label->font();
            font.setBold(bold);
            label->setFont(font);
        }
    }
    if (marksUpdated_) marksUpdated_(any);
}

void PageExchange::Revert(int controlId) {
    Row& row = RowOf(controlId);
    const void* base = BaseField(row);
    if (!base || running_) return;
    EditScope edit(recorder_, page_, row.id, EditKind::Revert);
    const std::span<const char> bytes = BytesOf(row.locate());
    // Copies the full field, including the bytes behind a text's end, so the comparison in
    // UpdateMarks comes out equal.
    std::memcpy(const_cast<char*>(bytes.data()), base, bytes.size());
    Load(row);
    Show();
    // The same step as after a user's change, so whatever depends on the field follows; a reverted
    // character ID, for instance, switches the unit.
    if (row.after) row.after();
    UpdateMarks();
}

bool PageExchange::OfferRevert(std::size_t index, QWidget* control, QPoint globalPos) {
    const Row& row = rows_[index];
    // False sends the event on, and the control shows its usual menu.
    if (!row.marked || running_) return false;
    auto* edit = qobject_cast<QLineEdit*>(control);
    // An edit box keeps its standard entries, such as copy and paste, below the new one; other
    // controls get a menu holding just the revert entry.
    QMenu* menu = edit ? edit->createStandardContextMenu() : new QMenu(control);
    // popup returns at once, so the menu cannot be deleted here and has to dispose of itself on
    // closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Undo belongs to the edit history, not to the box's own typing.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-undo") ||
            action->objectName() == QLatin1String("edit-redo")) {
            menu->removeAction(action);
        }
    }
    auto* revert = new QAction(
        QCoreApplication::translate("PageExchange", "Revert to \"%1\"").arg(BaseText(row.id)),
        menu);
    // The ID is captured rather than the row, as the menu outlives this call.
    QObject::connect(revert, &QAction::triggered, &connections_,
                     [this, id = row.id] { Revert(id); });
    QAction* first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    // With no first entry the pointer is null and insertAction appends.
    menu->insertAction(first, revert);
    if (first) menu->insertSeparator(first);
    menu->popup(globalPos);
    return true;
}

QString PageExchange::ControlName(int controlId) const {
    QWidget* w = FindControl(controlId);
    if (!w) return QString::number(controlId);
    auto* button = qobject_cast<QAbstractButton*>(w);
    // A push button is named by its own text before any label is considered, since a label next to
    // it may belong to something else. A check box or radio button prefers the label of its row
    // and uses its own text after that.
    if (button && !button->isCheckable()) return WithoutMnemonic(button->text());
    const auto row = std::find_if(rows_.begin(), rows_.end(),
                                  [controlId](const Row& r) { return r.id == controlId; });
    const QLabel* label =
        row != rows_.end() && row->labelFound ? row->label.data() : LabelBeside(w);
    if (label) return WithoutMnemonic(label->text());
    if (button) return WithoutMnemonic(button->text());
    // The group box drawn around it.
    if (QWidget* parent = w->parentWidget()) {
        for (QGroupBox* group :
             parent->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (group->geometry().contains(w->geometry()) && !group->title().isEmpty())
                return WithoutMnemonic(group->title());
        }
    }
    return QString::number(controlId);
}

// Compares with where the fields are now, so the answer changes when another record or element is
// selected. The address must not be null, as a row whose field is absent has a null address too; 0
// means no row has it.
int PageExchange::ControlOfField(const void* field) {
    for (Row& row : rows_) {
        if (row.locate && FieldAddress(row.locate()) == field) return row.id;
    }
    return 0;
}

const void* PageExchange::FieldOfControl(int controlId) {
    for (Row& row : rows_) {
        if (row.id == controlId && row.locate) return FieldAddress(row.locate());
    }
    return nullptr;
}

// Collects the rows that have a field at the moment. The field pointers lead into the current
// record and hold just as long as it stays bound.
std::vector<PageExchange::RowFacts> PageExchange::Facts() {
    std::vector<RowFacts> facts;
    for (Row& row : rows_) {
        if (!row.locate) continue;
        RowFacts f{row.locate(), row.kind, {}, {}};
        if (std::holds_alternative<std::monostate>(f.field)) continue;
        const QLabel* label = LabelOf(row);
        // A label's text keeps its colon here, while ControlName returns a name without one.
        f.label = label ? label->text().remove(u'&') : ControlName(row.id);
        if (row.kind.kind == RowKind::List) {
            if (const auto* list = qobject_cast<const QComboBox*>(row.controls[0])) {
                for (int i = 0; i < list->count(); ++i) f.items << list->itemText(i);
            }
        } else if (row.kind.kind == RowKind::Radio) {
            for (const QWidget* button : row.controls) {
                if (const auto* b = qobject_cast<const QAbstractButton*>(button))
                    f.items << WithoutMnemonic(b->text());
            }
        }
        facts.push_back(std::move(f));
    }
    return facts;
}

const void* FieldAddress(const FieldPtr& field) {
    if (const auto* bytes = std::get_if<std::span<char>>(&field)) return bytes->data();
    const void* at = nullptr;
    std::visit(
        [&at](const auto& p) {
            // An absent field is no pointer, so it leaves the address null.
            if constexpr (std::is_pointer_v<std::decay_t<decltype(p)>>) at = p;
        },
        field);
    return at;
}

}  // namespace vud
