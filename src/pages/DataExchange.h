#pragma once
// The one way pages move values between the bound block and their controls. A page declares its
// field rows once, in its exchange order; each row joins a control to a field of a record:
//   an integer box            {IDC_CAST_GOLD, &GradeRecord::castGold}
//   a CP949 text box          {IDC_GRADE_TITLE, &GradeRecord::gradeTitle}  (limited to the field)
//   an element of an array    {IDC_RESERVED, &GradeRecord::reserved, reservedSelector}
//   a drop-down list          {IDC_COMPARE_OP1, &MenuButton::compareOp1, ListPosition(-1)}
//   a check list (bit mask)   {IDC_ATTRIBUTE, &ObjectTypeRecord::attribute, kCheckMask}
//   a box read leniently      {IDC_BUILD, &ObjectTypeRecord::buildPercent, ConvertedText(...)}
//   a radio group             {IDC_SIZE_SS, &ObjectTypeRecord::sizeClass, RadioGroup(7)}
// The exchange owns each row's page field and moves it as a whole:
//   Load   record fields -> page fields        Show   page fields -> controls
//   Read   controls -> page fields, in exchange order, stopping at the first box that does not
//          hold an integer (the prompt, focus on that box with its text selected)
//   Store  one row's page field -> its record field
// Every row's control notifies one generic handler: read, then store that row's field, then the
// page's own step after it, if any. Control notifications reach handlers only while no exchange
// runs, so showing values never triggers a handler; nothing is stored while the row's record is
// absent (the page is not bound).
//
// Every handler runs as one edit for the page's edit recorder, if it has one. With a recorder,
// each show also marks the rows whose field differs from its base: a coloured strip at the left
// edge of the control, the label beside it in bold, the base value in the control's tooltip; a
// right click on a marked control offers "Revert to "<base value>"".

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QWidget;

namespace vud {

class EditRecorder;
class UserPrompts;

inline constexpr char kIntegerPrompt[] = "정수를 입력하십시오.";

// The integer rules of the exchange: only the first 31 characters count; blanks and tabs are
// allowed before and after; an optional sign; decimal digits; values beyond 32 bits are clamped.
// A zero is accepted only when written with a leading digit ("0", "00"), so "+0", "-0" and a lone
// sign are refused, as are empty text and anything else after the number.
std::optional<std::int32_t> ParseExchangeInt(const QString& text);
// "%d".
QString FormatExchangeInt(std::int32_t value);
// The C library's atoi without its undefined cases: white space, an optional sign, the digits up
// to the first other character (0 without digits), clamped to 32 bits. Never refuses text.
std::int32_t LeadingInt(const QString& text);

// Where a row's value lives in the bound record right now; monostate when there is none.
using FieldPtr =
    std::variant<std::monostate, std::int32_t*, std::int16_t*, std::uint32_t*, std::span<char>>;

// Where the field lies; null for none.
const void* FieldAddress(const FieldPtr& field);

template <typename T>
concept IntegerField = std::same_as<T, std::int32_t> || std::same_as<T, std::int16_t> ||
    std::same_as<T, std::uint32_t>;

// Which element of an array field a row edits; the page moves it (a spin selector).
class ElementSelector {
public:
    virtual int ElementIndex() const = 0;

protected:
    ~ElementSelector() = default;
};

// How a row's control shows and stores its field. Integers go to narrower fields as their low
// bits and to unsigned fields as their bit pattern.
struct RowKind {
    enum Kind { Int, Text, List, CheckList, Radio, Converted };
    Kind kind = Int;
    std::int32_t first = 0;  // List: the value stored for the first position
    int buttons = 0;         // Radio: buttons with consecutive control IDs from the row's
    // Int, Converted: stored within these, the box keeps its text; a box that takes digits only
    // takes no number above highest.
    std::int32_t lowest = std::numeric_limits<std::int32_t>::min();
    std::int32_t highest = std::numeric_limits<std::int32_t>::max();
    bool readsBoxes = false;         // List, CheckList, Radio: the handler reads the page first
    bool storesEveryCheck = false;   // CheckList: every change of a check mark stores the mask
    bool keepsUnlistedBits = false;  // CheckList: the field's bits without a line stay as stored
    bool appliesWhenDone = false;    // Int: stored when its editing finishes, not at every key
    QString (*toText)(std::int32_t) = nullptr;  // Converted: the box's text for a value, and
    std::int32_t (*fromText)(const QString&) = nullptr;  // the value stored for the box's text

    constexpr RowKind ReadingBoxesFirst() const {
        RowKind k = *this;
        k.readsBoxes = true;
        return k;
    }
};

constexpr RowKind StoredWithin(std::int32_t lowest, std::int32_t highest) {
    RowKind k;
    k.lowest = lowest;
    k.highest = highest;
    return k;
}
// A count box: stored within lowest .. highest as one change when its editing finishes (Enter,
// the focus leaving it, or ApplyPending), so that typing "50" never acts on the 5 first.
constexpr RowKind CountWithin(std::int32_t lowest, std::int32_t highest) {
    RowKind k = StoredWithin(lowest, highest);
    k.appliesWhenDone = true;
    return k;
}
// A drop-down list whose position p stores first + p; a value outside the list selects nothing.
constexpr RowKind ListPosition(std::int32_t first = 0) {
    RowKind k{RowKind::List};
    k.first = first;
    return k;
}
// A check list whose line n stands for bit n; the first line is selected whenever it is shown.
// The mask is stored when the selection moves or the list gains the focus.
inline constexpr RowKind kCheckMask{RowKind::CheckList};
// A check list as above that also stores the mask at every change of a check mark (mouse or
// keyboard), and keeps the field's bits that no line stands for.
constexpr RowKind CheckMaskStoredAtOnce() {
    RowKind k{RowKind::CheckList};
    k.storesEveryCheck = true;
    k.keepsUnlistedBits = true;
    return k;
}
// Radio buttons whose position is stored; a value outside the group checks none.
constexpr RowKind RadioGroup(int buttons) {
    RowKind k{RowKind::Radio};
    k.buttons = buttons;
    return k;
}
// A box whose text is not exchanged as a strict integer: read never stops at it. The value is
// stored within lowest .. highest.
constexpr RowKind ConvertedText(QString (*toText)(std::int32_t),
                                std::int32_t (*fromText)(const QString&),
                                std::int32_t lowest = std::numeric_limits<std::int32_t>::min(),
                                std::int32_t highest = std::numeric_limits<std::int32_t>::max()) {
    RowKind k{RowKind::Converted};
    k.toText = toText;
    k.fromText = fromText;
    k.lowest = lowest;
    k.highest = highest;
    return k;
}

// One field row over a record of type R: a control ID, the field, optionally which element of an
// array field, and how the control shows it.
template <typename R>
class Field {
public:
    template <IntegerField T>
    Field(int id, T R::*field, RowKind kind = {})
        : id_(id), kind_(kind), locate_([field](R& r) -> FieldPtr { return &(r.*field); }) {}

    template <std::size_t N>
    Field(int id, char (R::*field)[N])
        : id_(id),
          kind_{RowKind::Text},
          textBytes_(static_cast<int>(N) - 1),
          locate_([field](R& r) -> FieldPtr { return std::span<char>(r.*field); }) {}

    template <IntegerField T, std::size_t N>
    Field(int id, T (R::*field)[N], int element, RowKind kind = {})
        : id_(id),
          kind_(kind),
          locate_([field, element](R& r) -> FieldPtr { return &(r.*field)[element]; }) {
        if (element < 0 || element >= static_cast<int>(N))
            throw std::logic_error("field row " + std::to_string(id) + ": no such element");
    }

    template <IntegerField T, std::size_t N>
    Field(int id, T (R::*field)[N], const ElementSelector& selector, RowKind kind = {})
        : id_(id), kind_(kind), selector_(&selector), locate_([field, &selector](R& r) -> FieldPtr {
              const int i = selector.ElementIndex();
              if (i < 0 || i >= static_cast<int>(N)) return {};
              return &(r.*field)[i];
          }) {}

private:
    friend class PageExchange;
    int id_;
    RowKind kind_;
    int textBytes_ = 0;
    const ElementSelector* selector_ = nullptr;
    std::function<FieldPtr(R&)> locate_;
};

class PageExchange {
public:
    PageExchange(QWidget& page, UserPrompts& prompts);
    PageExchange(const PageExchange&) = delete;
    PageExchange& operator=(const PageExchange&) = delete;

    // Field rows over the record that `record` returns (null while the page is not bound), in
    // exchange order; further calls append. Each row's control is connected to the generic
    // handler.
    template <typename R>
    void Rows(std::function<R*()> record, std::initializer_list<Field<R>> rows) {
        for (const Field<R>& f : rows) {
            AddRow(f.id_, f.kind_, f.textBytes_, f.selector_,
                   [record, locate = f.locate_]() -> FieldPtr {
                       R* r = record();
                       return r ? locate(*r) : FieldPtr{};
                   });
        }
    }
    // A text that is only shown (a selector's position label); it starts as the control's text.
    void Label(int controlId);
    // A number that is only shown, computed anew at every show (a running total).
    void Computed(int controlId, std::function<std::int32_t()> value);
    // A step of the page's own that follows the generic handler of a row.
    void After(int controlId, std::function<void()> step);

    // Copies the record into the page fields, then shows them.
    void LoadAndShow();
    // Copies into their page fields the fields of the rows whose element the selector chooses.
    void LoadSelectedBy(const ElementSelector& selector);
    // Page fields -> controls.
    void Show();
    // Controls -> page fields. False at a box that is not an integer; its page field and all later
    // ones keep their values.
    bool Read();
    // Runs a row's generic handler as its control's notification does (for a control the page
    // moved itself).
    void Notify(int controlId);
    // Applies what was typed into count boxes whose editing has not finished yet (before the page
    // is hidden, the unit switched, the data saved).
    void ApplyPending();
    bool Running() const { return running_; }

    // Sets a row's page field to a value the page chose itself (a picked icon, a chosen file)
    // and stores it in its record field; Show() puts it into the control.
    void PutValue(int controlId, std::int32_t value);
    // The same for a text row; false, with nothing changed, when its box would not take the text
    // (not encodable, or longer than the field holds).
    bool PutText(int controlId, const QString& text);

    // A row's page field.
    std::int32_t Value(int controlId) const;
    const QString& Text(int controlId) const;
    void SetText(int controlId, const QString& text);

    // Controls without a field row: the page's special handlers, also held back while an exchange
    // runs. Edit boxes: text changed; lists: a selection made by the user; buttons: clicked;
    // spin buttons: a step.
    void OnTextChanged(int controlId, std::function<void()> handler);
    void OnSelection(int controlId, std::function<void()> handler);
    void OnClicked(int controlId, std::function<void()> handler);
    void OnScrolled(int controlId, std::function<void()> handler);

    // The page's first widget with the control ID, as FindControl finds it, or null; the page's
    // widgets are indexed once, not searched at every look-up.
    QWidget* FindControl(int controlId) const;

    // The recorder told about every handler's run and asked for the fields' bases.
    void SetRecorder(EditRecorder* recorder) { recorder_ = recorder; }
    EditRecorder* recorder() const { return recorder_; }
    // Called after the marks were updated, with whether a row shown is marked.
    void OnMarksUpdated(std::function<void(bool)> listener) { marksUpdated_ = std::move(listener); }
    // Marks the rows whose field differs from its base (done by every show).
    void UpdateMarks();
    // Whether the row's field differs from its base, as last marked.
    bool Marked(int controlId) const;
    // The row's base value as its control shows values; empty without a base.
    QString BaseText(int controlId) const;
    // Sets the row's field back to its base, as one edit, and shows it.
    void Revert(int controlId);
    // What the user knows a control by: its label (without the colon), else the title of the
    // group around it, else its own text.
    QString ControlName(int controlId) const;

    // What a field row says of its field, for other views of the same data: where the field lies
    // now (rows whose record is absent are left out), how the control shows and stores it, the
    // label as the page shows it (the control's name when it has no label), and the texts of a
    // list's positions or a radio group's buttons.
    struct RowFacts {
        FieldPtr field;
        RowKind kind;
        QString label;
        QStringList items;
    };
    std::vector<RowFacts> Facts();
    // The control of the row whose field lies at `field` now, or 0.
    int ControlOfField(const void* field);
    // Where the field of a control's row lies now; null for a control of no row.
    const void* FieldOfControl(int controlId);

private:
    struct Row {
        int id;
        RowKind kind;
        std::vector<QWidget*> controls;    // one, or the buttons of a radio group
        std::function<FieldPtr()> locate;  // empty for a shown-only row
        std::function<std::int32_t()> computed;
        const ElementSelector* selector = nullptr;
        std::function<void()> after;
        std::int32_t value = 0;  // the page field of integer, list, check list and radio rows,
        QString text;            // and of text, converted and label rows
        bool pending = false;    // a count box typed in whose editing has not finished
        bool marked = false;     // the field differs from its base
        bool labelFound = false;
        QPointer<QLabel> label;  // the label beside the control, found once
    };

    void AddRow(int id, RowKind kind, int textBytes, const ElementSelector* selector,
                std::function<FieldPtr()> locate);
    void Connect(std::size_t index);
    void Handle(std::size_t index);
    void Load(Row& row);
    void ShowRow(Row& row);
    bool ReadRow(Row& row);
    void Take(Row& row);
    void Store(Row& row);
    Row& RowOf(int controlId);
    const Row& RowOf(int controlId) const;
    QWidget* Control(int controlId) const;
    // The handler, held back while an exchange runs, run as one edit.
    std::function<void()> Guarded(int controlId, std::function<void()> handler);
    // The base of the row's field in the record now; null without one.
    const void* BaseField(const Row& row) const;
    std::size_t RowIndex(int controlId) const;
    QString ValueText(const Row& row, const FieldPtr& field) const;
    QLabel* LabelOf(Row& row);
    void MarkRow(Row& row, bool marked);
    // A right click on a marked row's control.
    bool OfferRevert(std::size_t index, QWidget* control, QPoint globalPos);

    QWidget& page_;
    UserPrompts& prompts_;
    EditRecorder* recorder_ = nullptr;
    std::function<void(bool)> marksUpdated_;
    std::vector<Row> rows_;
    bool running_ = false;
    // The page's widgets by control ID, the first of each in FindControl's order.
    mutable std::unordered_map<int, QPointer<QWidget>> controlIndex_;
    // The context of every connection to the controls: they end with the exchange, before the
    // page's widgets are destroyed (which makes line edits report the end of their editing).
    QObject connections_;
};

}  // namespace vud
