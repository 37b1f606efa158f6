#include "pages/PageTemplate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "data/Cp949.h"
#include "pages/SpinButton.h"
#include "pages/WheelNotches.h"
#include "sheets/ControlId.h"

namespace vud {

namespace {

// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c) {
    const long long p = static_cast<long long>(a) * b;
    const long long r = (p >= 0 ? p + c / 2 : p - c / 2) / c;
    return static_cast<int>(r);
}

struct FaceMapping {
    const char* windowsFace;
    const char* installedFace;
};
// Korean faces of the templates have no metric twin on Linux; the Nanum fonts stand in.
// "Times New Roman" and "Arial" are mapped by fontconfig itself (Liberation); the Windows system
// font, a sans serif, by name.
// clang-format off
constexpr FaceMapping kFaceMappings[] = {
    {"굴림", "NanumGothic"},
    {"굴림체", "NanumGothicCoding"},
    {"바탕체", "NanumMyeongjo"},
    {"궁서체", "NanumMyeongjo"},
    {"System", "Liberation Sans"},
};
// clang-format on

// A list takes the wheel only while it has the focus, and then steps one entry per notch; without
// the focus the wheel travels on to the page, as on the platform the templates come from.
class ListWheel : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel || passing_) return false;
        auto* list = static_cast<QComboBox*>(watched);
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (!list->hasFocus()) {
            wheel->ignore();  // not taken: Qt hands it on to the parent
            return true;
        }
        const int notches = notches_.Add(*wheel);
        passing_ = true;
        for (int i = 0; i < std::abs(notches); ++i) {
            QWheelEvent notch(wheel->position(), wheel->globalPosition(), QPoint(),
                              QPoint(0, notches > 0 ? WheelNotches::kNotch : -WheelNotches::kNotch),
                              wheel->buttons(), wheel->modifiers(), Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(list, &notch);
        }
        passing_ = false;
        wheel->accept();
        return true;
    }

private:
    WheelNotches notches_;
    bool passing_ = false;
};

// A page's edit box shows the start of its text once it has lost the focus, so a number too long
// for the box shows its leading digits.
class PageLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (event->reason() != Qt::PopupFocusReason) setCursorPosition(0);
    }
};

// The pixels an edit box has for its text: its contents less the margins the box keeps inside.
int TextRoom(const QLineEdit& edit, int width) {
    QStyleOptionFrame option;
    option.initFrom(&edit);
    option.rect = QRect(0, 0, width, edit.height());
    option.lineWidth = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &edit);
    const QRect contents =
        edit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &edit);
    constexpr int kInnerMargin = 2;  // what a line edit keeps free on each side of its text
    return contents.width() - 2 * kInnerMargin;
}

// The widest number a box must show whole: five digits and a minus sign.
const QString kWidestNumber = QStringLiteral("-88888");

// Edit boxes too narrow for kWidestNumber in the page font: a run of such boxes side by side is
// spread over the free room of its row, up to the next control (or the end of its group box or
// of the page); a box still too narrow then gets a condensed form of the font.
void WidenNarrowBoxes(QWidget& page, const PageTemplate& tmpl, const DialogUnits& du,
                      const std::vector<std::pair<const ControlTemplate*, QWidget*>>& made) {
    const int needed = QFontMetrics(page.font()).horizontalAdvance(kWidestNumber);
    auto isEdit = [](const ControlTemplate& c) {
        return c.kind == ControlKind::Edit || c.kind == ControlKind::DigitsEdit ||
               c.kind == ControlKind::ReadOnlyEdit;
    };
    auto sameRow = [](const ControlTemplate& a, const ControlTemplate& b) {
        return a.y < b.y + b.h && b.y < a.y + a.h;
    };
    auto room = [&](std::size_t k, int widthUnits) {
        return TextRoom(static_cast<QLineEdit&>(*made[k].second), du.X(widthUnits));
    };
    constexpr int kRunGap = 4;  // boxes this close form one run
    constexpr int kGap = 2;     // between the boxes of a widened run

    std::vector<bool> done(made.size(), false);
    for (std::size_t i = 0; i < made.size(); ++i) {
        const ControlTemplate& c = *made[i].first;
        if (done[i] || !isEdit(c) || room(i, c.w) >= needed) continue;
        // The run: the edit boxes of this row that follow each other with small gaps.
        std::vector<std::size_t> row;
        for (std::size_t k = 0; k < made.size(); ++k) {
            if (isEdit(*made[k].first) && sameRow(*made[k].first, c)) row.push_back(k);
        }
        std::sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) {
            return made[a].first->x < made[b].first->x;
        });
        auto gapAfter = [&](std::size_t at) {
            const ControlTemplate& left = *made[row[at]].first;
            return made[row[at + 1]].first->x - (left.x + left.w);
        };
        std::size_t first = std::find(row.begin(), row.end(), i) - row.begin(), last = first;
        while (first > 0 && gapAfter(first - 1) <= kRunGap) --first;
        while (last + 1 < row.size() && gapAfter(last) <= kRunGap) ++last;
        const ControlTemplate& start = *made[row[first]].first;
        const ControlTemplate& end = *made[row[last]].first;

        // The room: up to the next control of the row, else the group box or the page's edge.
        int limit = tmpl.width - 4;
        for (const auto& [other, w] : made) {
            const bool encloses = other->kind == ControlKind::GroupBox && other->x <= start.x &&
                                  other->x + other->w >= end.x + end.w && other->y <= start.y &&
                                  other->y + other->h >= start.y + start.h;
            if (encloses) {
                limit = std::min(limit, other->x + other->w - 4);
            } else if (sameRow(*other, start) && other->x >= end.x + end.w) {
                limit = std::min(limit, other->x - kGap);
            }
        }
        const int count = static_cast<int>(last - first + 1);
        const int share = (limit - start.x - kGap * (count - 1)) / count;
        int x = start.x;
        for (std::size_t at = first; at <= last; ++at) {
            const std::size_t k = row[at];
            const ControlTemplate& box = *made[k].first;
            QWidget* w = made[k].second;
            x = std::max(x, box.x);
            int width = box.w;
            while (width < share && room(k, width) < needed) ++width;
            w->setGeometry(du.X(x), w->y(), du.X(width), w->height());
            x += width + kGap;
            done[k] = true;
            // Still too narrow: the page font, condensed as far as it needs (not below 60 %).
            const int left = room(k, width);
            if (left < needed) {
                QFont font = page.font();
                font.setStretch(std::max(60, 100 * left / needed));
                w->setFont(font);
            }
        }
    }
}

// A page's push button is never a default button, so Enter in a box, a list or on the spin
// arrows presses nothing; with the focus, Enter presses it, as the space bar does.
class PagePushButton : public QPushButton {
public:
    PagePushButton(const QString& text, QWidget* parent) : QPushButton(text, parent) {
        setAutoDefault(false);
    }

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

// The application's style, except that a combo box's list drops down below the box rather than
// opening over it. One for all combo boxes: a style sheet per box would cost more than the rest
// of the page's making.
class DropDownList : public QProxyStyle {
public:
    DropDownList() : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ComboBox_Popup) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

QStyle* DropDownListStyle() {
    static QPointer<DropDownList> style;
    if (!style) {
        style = new DropDownList;
        style->setParent(qApp);  // lives as long as the application
    }
    return style;
}

QComboBox* MakeCombo(QWidget& page, const ControlTemplate& c, const DialogUnits& du) {
    auto* combo = new QComboBox(&page);
    const bool editable = c.kind == ControlKind::DropCombo;
    combo->setEditable(editable);
    if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : c.items) combo->addItem(QString::fromUtf8(item));
    combo->setCurrentIndex(-1);
    combo->setFocusPolicy(Qt::StrongFocus);
    combo->installEventFilter(new ListWheel(combo));
    // The template's height includes the dropped-down part: the list drops down below the box
    // with as many rows as fit there (styles that open the list over the box, filling the
    // screen, are told not to).
    combo->setStyle(DropDownListStyle());
    const int closed = std::clamp(combo->sizeHint().height(), du.Y(12), du.Y(14));
    const int row = std::max(
        1, combo->count() > 0 ? combo->view()->sizeHintForRow(0) : combo->fontMetrics().height());
    combo->setMaxVisibleItems(std::max(1, (du.Y(c.h) - closed) / row));
    return combo;
}

}  // namespace

QFont TemplateFont(const char* face, int pointSize) {
    std::string name = face;
    if (!name.empty() && name.front() == '@') name.erase(0, 1);  // vertical variant of a face
    for (const FaceMapping& m : kFaceMappings) {
        if (name == m.windowsFace) name = m.installedFace;
    }
    QFont font(QString::fromUtf8(name));
    font.setPixelSize(MulDiv(pointSize, 96, 72));
    // Hangul in a Latin face comes from a Korean font drawn for small sizes, not from whatever
    // fallback the system picks. The face is resolved first (fontconfig maps "Times New Roman"):
    // resolving asks the font database, which costs a few milliseconds a time, and the pages
    // share a few faces, so each face and size is resolved once.
    static std::map<std::pair<std::string, int>, QString> resolvedFaces;
    auto [resolved, added] = resolvedFaces.try_emplace({name, pointSize});
    if (added) resolved->second = QFontInfo(font).family();
    font.setFamilies({resolved->second, QStringLiteral("NanumGothic")});
    return font;
}

DialogUnits::DialogUnits(const QFont& font) {
    // The platform's average character width: the alphabet's width over 52, rounded.
    const QFontMetrics fm(font);
    const int alphabet = fm.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    baseWidth_ = std::max(1, (alphabet / 26 + 1) / 2);
    baseHeight_ = std::max(1, fm.height());
}

int DialogUnits::X(int x) const {
    return MulDiv(x, baseWidth_, 4);
}
int DialogUnits::Y(int y) const {
    return MulDiv(y, baseHeight_, 8);
}

QRect DialogUnits::Rect(int x, int y, int w, int h) const {
    return QRect(X(x), Y(y), X(w), Y(h));
}

QSize TemplatePixelSize(const PageTemplate& tmpl) {
    const DialogUnits du(TemplateFont(tmpl.fontFace, tmpl.fontPointSize));
    return QSize(du.X(tmpl.width), du.Y(tmpl.height));
}

void BuildPage(QWidget& page, const PageTemplate& tmpl) {
    page.setFont(TemplateFont(tmpl.fontFace, tmpl.fontPointSize));
    page.setWindowTitle(QString::fromUtf8(tmpl.caption));
    const DialogUnits du(page.font());
    page.resize(du.X(tmpl.width), du.Y(tmpl.height));

    std::vector<std::pair<const ControlTemplate*, QWidget*>> made;
    for (const ControlTemplate& c : tmpl.controls) {
        const QString text = QString::fromUtf8(c.text ? c.text : "");
        QRect rect = du.Rect(c.x, c.y, c.w, c.h);
        QWidget* w = nullptr;
        switch (c.kind) {
            case ControlKind::Label: {
                auto* label = new QLabel(text, &page);
                label->setTextFormat(Qt::PlainText);
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                w = label;
                break;
            }
            case ControlKind::GroupBox:
                w = new QGroupBox(text, &page);
                break;
            case ControlKind::Edit:
            case ControlKind::DigitsEdit:
            case ControlKind::ReadOnlyEdit: {
                auto* edit = new PageLineEdit(&page);
                edit->setReadOnly(c.kind == ControlKind::ReadOnlyEdit);
                if (c.kind == ControlKind::DigitsEdit)
                    edit->setValidator(new DigitsValidator(edit));
                w = edit;
                break;
            }
            case ControlKind::DropList:
            case ControlKind::DropCombo: {
                QComboBox* combo = MakeCombo(page, c, du);
                rect.setHeight(std::clamp(combo->sizeHint().height(), du.Y(12), du.Y(14)));
                w = combo;
                break;
            }
            case ControlKind::PushButton:
                w = new PagePushButton(text, &page);
                break;
            case ControlKind::RadioButton:
                w = new QRadioButton(text, &page);
                // Never smaller than its round button.
                rect.setSize(rect.size().expandedTo(w->minimumSizeHint()));
                break;
            case ControlKind::Spin:
                w = new CSpinButton(&page);
                break;
            case ControlKind::CheckList: {
                auto* list = new QListWidget(&page);
                for (const char* item : c.items) {
                    auto* line = new QListWidgetItem(QString::fromUtf8(item), list);
                    line->setFlags(line->flags() | Qt::ItemIsUserCheckable);
                    line->setCheckState(Qt::Unchecked);
                }
                // A click on a line's check box selects the line too, after the mark has changed.
                QObject::connect(list, &QListWidget::itemClicked, list,
                                 [list](QListWidgetItem* line) { list->setCurrentItem(line); });
                w = list;
                break;
            }
            case ControlKind::HiddenFrame: {
                auto* frame = new QFrame(&page);
                frame->setFrameStyle(QFrame::Box | QFrame::Plain);
                frame->hide();
                w = frame;
                break;
            }
        }
        w->setGeometry(rect);
        if (c.id != kNoControlId) SetControlId(w, c.id);
        made.emplace_back(&c, w);
    }
    WidenNarrowBoxes(page, tmpl, du, made);
}

Cp949Validator::Cp949Validator(int maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State Cp949Validator::validate(QString& input, int& /*pos*/) const {
    const std::optional<std::size_t> bytes = Cp949ByteCount(input.toStdString());
    if (!bytes || *bytes > static_cast<std::size_t>(maxBytes_)) return Invalid;
    return Acceptable;
}

DigitsValidator::DigitsValidator(QObject* parent)
    : QValidator(parent), highest_(std::numeric_limits<std::int32_t>::max()) {}

QValidator::State DigitsValidator::validate(QString& input, int& /*pos*/) const {
    std::int64_t value = 0;
    for (QChar c : input) {
        if (c < u'0' || c > u'9') return Invalid;
        value = value * 10 + (c.unicode() - u'0');
        if (value > highest_) return Invalid;
    }
    return Acceptable;
}

}  // namespace vud
