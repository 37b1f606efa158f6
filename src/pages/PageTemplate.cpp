#include "pages/PageTemplate.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <string>

#include "data/Cp949.h"
#include "pages/SpinButton.h"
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
// "Times New Roman" and "Arial" are mapped by fontconfig itself (Liberation).
constexpr FaceMapping kFaceMappings[] = {
    {"굴림", "NanumGothic"},
    {"굴림체", "NanumGothicCoding"},
    {"바탕체", "NanumMyeongjo"},
    {"궁서체", "NanumMyeongjo"},
};

// A list only reacts to the wheel while it has the focus, as on the platform the templates come
// from; otherwise the wheel goes on to the page.
class WheelNeedsFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            auto* w = static_cast<QWidget*>(watched);
            if (!w->hasFocus()) {
                if (QWidget* parent = w->parentWidget()) QCoreApplication::sendEvent(parent, event);
                return true;
            }
        }
        return false;
    }
};

QComboBox* MakeCombo(QWidget& page, const ControlTemplate& c, bool editable) {
    auto* combo = new QComboBox(&page);
    combo->setEditable(editable);
    if (editable) combo->setInsertPolicy(QComboBox::NoInsert);
    for (const char* item : c.items) combo->addItem(QString::fromUtf8(item));
    combo->setCurrentIndex(-1);
    combo->setFocusPolicy(Qt::StrongFocus);
    combo->installEventFilter(new WheelNeedsFocus(combo));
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
    // fallback the system picks. The face is resolved first (fontconfig maps "Times New Roman").
    const QString resolved = QFontInfo(font).family();
    font.setFamilies({resolved, QStringLiteral("NanumGothic")});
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

void BuildPage(QWidget& page, const PageTemplate& tmpl) {
    page.setFont(TemplateFont(tmpl.fontFace, tmpl.fontPointSize));
    page.setWindowTitle(QString::fromUtf8(tmpl.caption));
    const DialogUnits du(page.font());
    page.resize(du.X(tmpl.width), du.Y(tmpl.height));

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
            case ControlKind::ReadOnlyEdit: {
                auto* edit = new QLineEdit(&page);
                edit->setReadOnly(c.kind == ControlKind::ReadOnlyEdit);
                w = edit;
                break;
            }
            case ControlKind::DropList:
            case ControlKind::DropCombo: {
                QComboBox* combo = MakeCombo(page, c, c.kind == ControlKind::DropCombo);
                // The template's height includes the dropped-down part: as many rows as fit.
                const int closed = std::clamp(combo->sizeHint().height(), du.Y(12), du.Y(14));
                combo->setMaxVisibleItems(std::max(1, (c.h - 14) / 8));
                rect.setHeight(closed);
                w = combo;
                break;
            }
            case ControlKind::PushButton:
                w = new QPushButton(text, &page);
                break;
            case ControlKind::RadioButton:
                w = new QRadioButton(text, &page);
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
                w = list;
                break;
            }
        }
        w->setGeometry(rect);
        if (c.id != kNoControlId) SetControlId(w, c.id);
    }
}

Cp949Validator::Cp949Validator(int maxBytes, QObject* parent)
    : QValidator(parent), maxBytes_(maxBytes) {}

QValidator::State Cp949Validator::validate(QString& input, int& /*pos*/) const {
    const std::optional<std::size_t> bytes = Cp949ByteCount(input.toStdString());
    if (!bytes || *bytes > static_cast<std::size_t>(maxBytes_)) return Invalid;
    return Acceptable;
}

}  // namespace vud
