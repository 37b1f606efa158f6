#pragma once
// Page templates as data: a page's size, font and controls, with positions in dialog units. The
// builder creates the controls on a page widget, tags each with its control ID and places it in
// pixels computed from the template font (x * average width / 4, y * height / 8).

#include <cstddef>
#include <cstdint>
#include <span>

#include <QFont>
#include <QRect>
#include <QValidator>

class QWidget;

namespace vud {

enum class ControlKind {
    Label,         // static text
    GroupBox,      // frame with a caption
    Edit,          // single-line edit box
    DigitsEdit,    // single-line edit box that takes digits only (DigitsValidator)
    ReadOnlyEdit,  // single-line edit box the user cannot change
    DropList,      // drop-down list (choose only)
    DropCombo,     // drop-down combo with an editable box
    PushButton,
    RadioButton,  // a page's radio buttons form one exclusive group
    Spin,         // up/down arrows without a buddy box (CSpinButton)
    CheckList,    // list box with a check box on every line
    HiddenFrame,  // a frame never shown; it marks an area of the page (for an icon picker)
};

inline constexpr int kNoControlId = -1;

struct ControlTemplate {
    int id;  // kNoControlId for labels nobody addresses
    ControlKind kind;
    const char* text;  // UTF-8; label or button text, group box caption, initial static text
    int x, y, w, h;    // dialog units; for a drop-down list h includes the dropped-down part
    std::span<const char* const> items = {};  // list contents in order (UTF-8)
};

// A label from its place up to the control it names.
constexpr ControlTemplate LabelUpTo(const char* text, int x, int y, int controlX) {
    return {kNoControlId, ControlKind::Label, text, x, y, controlX - x - 1, 8};
}
// A single-line edit box of the templates' usual height.
constexpr ControlTemplate EditBox(int id, int x, int y, int w) {
    return {id, ControlKind::Edit, nullptr, x, y, w, 12};
}

struct PageTemplate {
    int templateId;
    const char* caption;  // the tab label
    int width, height;    // dialog units
    const char* fontFace;
    int fontPointSize;
    std::span<const ControlTemplate> controls;
};

// The template font: Windows face names mapped to installed fonts, the point size taken at the
// 96 dpi the templates were drawn for.
QFont TemplateFont(const char* face, int pointSize);

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);
    int X(int x) const;
    int Y(int y) const;
    QRect Rect(int x, int y, int w, int h) const;

private:
    int baseWidth_;   // average character width in pixels
    int baseHeight_;  // character height in pixels
};

// The size in pixels of a page built from the template (its dialog units in its font).
QSize TemplatePixelSize(const PageTemplate& tmpl);

// Creates the template's controls on page (font, size, controls in table order, which is also
// the tab order and the stacking order).
void BuildPage(QWidget& page, const PageTemplate& tmpl);

// Accepts only text that CP949 can encode within the given number of bytes.
class Cp949Validator : public QValidator {
public:
    Cp949Validator(int maxBytes, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    int maxBytes_;
};

// Accepts only ASCII digits (or nothing) that make a number no higher than the limit, so a typed
// number never goes beyond what its field holds. Text the program puts in is not checked.
class DigitsValidator : public QValidator {
    Q_OBJECT
public:
    explicit DigitsValidator(QObject* parent);
    void SetHighest(std::int32_t highest) { highest_ = highest; }
    State validate(QString& input, int& pos) const override;

private:
    std::int32_t highest_;
};

}  // namespace vud
