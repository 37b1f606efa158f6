#include "sheets/SheetsWnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QShortcut>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <algorithm>

#include "sheets/ControlId.h"
#include "sheets/SheetEvents.h"

namespace vud {

namespace {

// Windows-style rectangle test: right and bottom edges excluded, an inverted rectangle holds
// nothing (QRect::contains would normalise it).
bool PtInRect(const QRect& r, QPoint p) {
    return p.x() >= r.x() && p.x() < r.x() + r.width() && p.y() >= r.y() &&
           p.y() < r.y() + r.height();
}

void FillRegion(QPainter& dc, const QRegion& region, const QColor& color) {
    for (const QRect& r : region) dc.fillRect(r, color);
}

// The one-pixel border just inside a region: the region minus what stays of it when it is
// shrunk by one pixel on every side.
QRegion FrameOf(const QRegion& r) {
    QRegion inner =
        r & r.translated(1, 0) & r.translated(-1, 0) & r.translated(0, 1) & r.translated(0, -1);
    return r - inner;
}

}  // namespace

// The two-arrow control at the left end of the strip. It has no range, position or thumb: a press
// on an arrow reports one line step, repeated while the button stays down over that arrow, and
// the release reports the end of scrolling.
class SheetsScrollArrows final : public QWidget {
public:
    SheetsScrollArrows(CSheetsWnd* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        repeat_.setSingleShot(false);
        QObject::connect(&repeat_, &QTimer::timeout, this, [this] {
            repeat_.setInterval(kRepeatInterval);
            if (pressed_ == hover_ && pressed_ != -1) owner_->OnHScroll(pressed_, this);
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QStyleOptionSlider opt = Option();
        style()->drawComplexControl(QStyle::CC_ScrollBar, &opt, &p, this);
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
        pressed_ = hover_ = ArrowAt(e->position().toPoint());
        if (pressed_ == -1) return;
        update();
        owner_->OnHScroll(pressed_, this);
        repeat_.start(kRepeatDelay);
    }

    void mouseMoveEvent(QMouseEvent* e) override {
        if (pressed_ == -1) return QWidget::mouseMoveEvent(e);
        int now = ArrowAt(e->position().toPoint());
        if (now != hover_) {
            hover_ = now;
            update();
        }
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton || pressed_ == -1) return QWidget::mouseReleaseEvent(e);
        repeat_.stop();
        pressed_ = hover_ = -1;
        update();
        owner_->OnHScroll(CSheetsWnd::EndScroll, this);
    }

private:
    static constexpr int kRepeatDelay = 500;
    static constexpr int kRepeatInterval = 50;

    QStyleOptionSlider Option() const {
        QStyleOptionSlider opt;
        opt.initFrom(this);
        opt.orientation = Qt::Horizontal;
        opt.state |= QStyle::State_Horizontal;
        // A non-empty range keeps the style from drawing the arrows disabled; the thumb and the
        // groove are never drawn.
        opt.minimum = 0;
        opt.maximum = 1;
        opt.sliderPosition = opt.sliderValue = 0;
        opt.singleStep = opt.pageStep = 1;
        opt.subControls = QStyle::SC_ScrollBarSubLine | QStyle::SC_ScrollBarAddLine;
        opt.activeSubControls = QStyle::SC_None;
        if (pressed_ != -1 && pressed_ == hover_) {
            opt.activeSubControls = pressed_ == CSheetsWnd::LineLeft ? QStyle::SC_ScrollBarSubLine
                                                                     : QStyle::SC_ScrollBarAddLine;
            opt.state |= QStyle::State_Sunken;
        }
        return opt;
    }

    // The arrow under a point: the left arrow scrolls line-left, the right one line-right.
    int ArrowAt(QPoint pos) const {
        QStyleOptionSlider opt = Option();
        switch (style()->hitTestComplexControl(QStyle::CC_ScrollBar, &opt, pos, this)) {
            case QStyle::SC_ScrollBarSubLine:
                return CSheetsWnd::LineLeft;
            case QStyle::SC_ScrollBarAddLine:
                return CSheetsWnd::LineRight;
            default:
                return -1;
        }
    }

    CSheetsWnd* owner_;
    QTimer repeat_;
    int pressed_ = -1;
    int hover_ = -1;
};

// The strip window itself: paints through its owner and reports left clicks to it.
class SheetsStripWindow final : public QWidget {
public:
    SheetsStripWindow(CSheetsWnd* owner, QWidget* parent) : QWidget(parent), owner_(owner) {
        SetControlId(this, CSheetsWnd::kStripControlId);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setCursor(Qt::ArrowCursor);
    }
    ~SheetsStripWindow() override {
        if (owner_) owner_->OnStripDestroyed();
    }
    void DetachOwner() { owner_ = nullptr; }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!owner_) return;
        QPainter p(this);
        owner_->PaintStrip(p);
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (owner_ && e->button() == Qt::LeftButton) owner_->OnLButtonDown(e->position().toPoint());
        QWidget::mousePressEvent(e);
    }

private:
    CSheetsWnd* owner_;
};

CSheetsWnd::CSheetsWnd() = default;

CSheetsWnd::~CSheetsWnd() {
    if (parent_) parent_->removeEventFilter(this);
    if (wnd_) {
        wnd_->DetachOwner();
        delete wnd_.data();
    }
}

QWidget* CSheetsWnd::StripWindow() const {
    return wnd_.data();
}

QWidget* CSheetsWnd::ScrollBar() const {
    return scrollBar_.data();
}

QRect CSheetsWnd::GetStripRect(QWidget* parent) {
    if (!parent) return {};
    int h = parent->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, parent);
    QRect client = parent->rect();
    return QRect(client.x(), client.y() + client.height() - h, client.width(), h);
}

bool CSheetsWnd::CreateStrip(QWidget* parent, const QColor& background) {
    if (!parent || wnd_) return false;
    for (QObject* child : parent->children()) {
        if (child->isWidgetType() && ControlId(static_cast<QWidget*>(child)) == kStripControlId) {
            return false;
        }
    }
    QRect rect = GetStripRect(parent);
    backBrush_ = background;
    auto* strip = new SheetsStripWindow(this, parent);
    strip->setGeometry(rect);
    wnd_ = strip;
    OnCreate(strip);
    strip->show();
    parent_ = parent;
    parent->installEventFilter(this);
    return true;
}

void CSheetsWnd::OnCreate(QWidget* strip) {
    QRect client = strip->rect();
    int h = client.height();
    font_ = QFont(QStringLiteral("Arial"));
    // The character height (not the cell height), as a pixel size; 0 keeps the default size.
    int pixelSize = (h * 8) / 10;
    if (pixelSize > 0) font_.setPixelSize(pixelSize);
    font_.setWeight(QFont::Light);
    font_.setItalic(false);
    font_.setUnderline(false);
    font_.setStrikeOut(false);

    auto* arrows = new SheetsScrollArrows(this, strip);
    SetControlId(arrows, 0);
    arrows->setGeometry(0, 0, 2 * h, h);
    arrows->show();
    scrollBar_ = arrows;

    tabArea_ = client;
    tabArea_.setLeft(2 * h + 2);

    // The page keys work wherever the focus is in the strip's window.
    const struct {
        QKeySequence keys;
        int direction;
    } pageKeys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& key : pageKeys) {
        auto* shortcut = new QShortcut(key.keys, strip);
        shortcut->setContext(Qt::WindowShortcut);
        const int direction = key.direction;
        // Shift+Tab arrives as Backtab on some systems and Tab on others; should both forms
        // match one key press, Qt reports it as ambiguous, which moves the same way.
        for (auto signal : {&QShortcut::activated, &QShortcut::activatedAmbiguously}) {
            QObject::connect(shortcut, signal, this,
                             [this, direction] { ActivateNeighbour(direction); });
        }
    }
}

void CSheetsWnd::OnStripDestroyed() {
    // The strip window dies with its parent (or on its own): stop watching the parent.
    if (parent_) parent_->removeEventFilter(this);
    parent_ = nullptr;
    enumCursor_ = nullptr;
}

bool CSheetsWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent_ || !wnd_) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Resize:
            LayoutParent();
            return true;  // the parent's own resize handling never sees size changes
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            wnd_->update();
            return false;
        default:
            return false;
    }
}

void CSheetsWnd::LayoutParent() {
    if (!parent_ || !wnd_) return;
    QRect strip = GetStripRect(parent_);
    wnd_->setGeometry(strip);
    wnd_->update();
    QRect above(strip.x(), 0, strip.width(), std::max(0, strip.y()));
    for (QWidget* sheet = GetFirstSheet(); sheet; sheet = GetNextSheet()) {
        sheet->setGeometry(above);
        sheet->update();
    }
    tabArea_.setWidth(wnd_->width() - tabArea_.x());
}

// The next widget child of the parent after `from` (or the first when from is null), in child
// order. Widgets that are windows of their own (menus, message boxes) are not child windows.
QWidget* CSheetsWnd::NextSibling(const QWidget* from) {
    if (!parent_) return nullptr;
    const QObjectList& children = parent_->children();
    bool found = from == nullptr;
    for (QObject* child : children) {
        if (!found) {
            found = child == from;
            continue;
        }
        if (!child->isWidgetType()) continue;
        auto* w = static_cast<QWidget*>(child);
        if (w->isWindow()) continue;
        return w;
    }
    return nullptr;
}

QWidget* CSheetsWnd::GetFirstSheet() {
    QWidget* w = NextSibling(nullptr);
    while (w && w == wnd_) w = NextSibling(w);
    enumCursor_ = w;
    return w;
}

QWidget* CSheetsWnd::GetNextSheet() {
    if (!enumCursor_) return nullptr;
    QWidget* w = NextSibling(enumCursor_);
    while (w && w == wnd_) w = NextSibling(w);
    enumCursor_ = w;
    return w;
}

QString CSheetsWnd::GetSheetName(QWidget* sheet) {
    QString name = sheet->windowTitle();
    if (name.isEmpty()) name = QStringLiteral("Sheet");
    if (SheetMarked(sheet)) name += QStringLiteral(" \u2022");
    return name;
}

bool CSheetsWnd::SheetMarked(QWidget* sheet) const {
    return std::find(markedSheets_.begin(), markedSheets_.end(), sheet) != markedSheets_.end();
}

void CSheetsWnd::SetSheetMarked(QWidget* sheet, bool marked) {
    if (!sheet || SheetMarked(sheet) == marked) return;
    std::erase_if(markedSheets_, [sheet](const QPointer<QWidget>& s) { return !s || s == sheet; });
    if (marked) markedSheets_.emplace_back(sheet);
    if (wnd_) wnd_->update();
}

void CSheetsWnd::ShowSheet(QWidget* sheet) {
    if (sheet && resolve_) sheet = resolve_(sheet);
    if (!sheet) return;
    ActivateSheet(sheet);
    ScrollTabIntoView(sheet);
}

QWidget* CSheetsWnd::GetActiveSheet() {
    for (QWidget* sheet = GetFirstSheet(); sheet; sheet = GetNextSheet()) {
        if (!sheet->isHidden()) return sheet;
    }
    return nullptr;
}

std::vector<CSheetsWnd::TabGeometry> CSheetsWnd::TabsFrom(int firstX0,
                                                          const QFontMetrics& metrics) {
    std::vector<TabGeometry> tabs;
    const int H = tabArea_.height();
    int x0 = firstX0;
    for (QWidget* sheet = GetFirstSheet(); sheet; sheet = GetNextSheet()) {
        TabGeometry t;
        t.sheet = sheet;
        t.x0 = x0;
        t.labelWidth = metrics.horizontalAdvance(GetSheetName(sheet));
        const int W = t.labelWidth;
        t.tabBox = QRect(x0 - 4, 0, W + 8, H);
        t.outline = QPolygon(
            {QPoint(x0 - 10, 0), QPoint(x0 + W + 10, 0), QPoint(x0 + W + 4, H), QPoint(x0 - 4, H)});
        tabs.push_back(t);
        x0 += W + 14;
    }
    return tabs;
}

QFontMetrics CSheetsWnd::Metrics() const {
    return wnd_ ? QFontMetrics(font_, wnd_.data()) : QFontMetrics(font_);
}

std::vector<CSheetsWnd::TabGeometry> CSheetsWnd::Tabs() {
    return TabsFrom(scrollOffset_ + 6, Metrics());
}

void CSheetsWnd::DrawTabs(QPainter& dc) {
    if (tabArea_ == QRect(0, 0, 0, 0)) return;
    if (tabArea_.width() <= 0 || tabArea_.height() <= 0) return;
    const qreal ratio = dc.device() ? dc.device()->devicePixelRatioF() : 1.0;
    QPixmap buffer(tabArea_.size() * ratio);
    if (buffer.isNull()) return;
    buffer.setDevicePixelRatio(ratio);

    QPainter mem(&buffer);
    mem.fillRect(QRect(QPoint(0, 0), tabArea_.size()), backBrush_);
    mem.setFont(font_);
    mem.setPen(Qt::black);
    mem.setBackgroundMode(Qt::TransparentMode);

    QWidget* active = GetActiveSheet();
    totalTabWidth_ = 0;
    const TabGeometry* activeTab = nullptr;
    const std::vector<TabGeometry> tabs = TabsFrom(scrollOffset_ + 6, Metrics());
    auto drawTab = [&](const TabGeometry& t, const QColor& fill) {
        QRegion shape(t.outline, Qt::OddEvenFill);
        FillRegion(mem, shape, fill);
        FillRegion(mem, FrameOf(shape), Qt::black);
        mem.drawText(t.tabBox, Qt::AlignCenter | Qt::TextSingleLine, GetSheetName(t.sheet));
    };
    for (const TabGeometry& t : tabs) {
        drawTab(t, backBrush_);
        if (t.sheet == active) activeTab = &t;
        totalTabWidth_ += t.labelWidth + 14;
    }
    if (activeTab) drawTab(*activeTab, Qt::white);
    mem.end();

    dc.drawPixmap(tabArea_.topLeft(), buffer);
}

void CSheetsWnd::PaintStrip(QPainter& dc) {
    QRegion rest = QRegion(wnd_->rect());
    if (tabArea_.width() > 0 && tabArea_.height() > 0) rest -= QRegion(tabArea_);
    FillRegion(dc, rest, backBrush_);
    DrawTabs(dc);
}

void CSheetsWnd::OnHScroll(int code, QWidget* source) {
    if (!source || source != scrollBar_) return;
    int step = 0;
    if (code == LineLeft) step = kScrollStep;
    if (code == LineRight) step = -kScrollStep;
    const int offset = scrollOffset_ + step;
    if (offset <= 0 && -offset < totalTabWidth_) {
        scrollOffset_ = offset;
        if (wnd_) wnd_->update();
    }
}

QWidget* CSheetsWnd::SheetFromPoint(QPoint point) {
    if (!PtInRect(tabArea_, point)) return nullptr;
    const int px = point.x() - tabArea_.x() - scrollOffset_;
    for (const TabGeometry& t : TabsFrom(6, Metrics())) {
        if (t.x0 - 6 < px && px <= t.x0 + t.labelWidth + 6) return t.sheet;
    }
    return nullptr;
}

void CSheetsWnd::OnLButtonDown(QPoint point) {
    if (!PtInRect(tabArea_, point)) return;
    QWidget* hit = SheetFromPoint(point);
    if (hit) ActivateSheet(hit);
}

void CSheetsWnd::ActivateSheet(QWidget* sheet) {
    if (resolve_) sheet = resolve_(sheet);
    QWidget* active = GetActiveSheet();
    if (sheet == active) return;
    sheet->show();
    QCoreApplication::postEvent(sheet, new QEvent(kSheetShownEvent));
    if (active) {
        // Hiding the sheet that holds the focus would make Qt pass the focus on to the next box
        // in the tab order, inside the sheet just shown, with its text selected. The focus goes
        // to the parent instead, and the sheet shown keeps its boxes as they are.
        QWidget* focus = QApplication::focusWidget();
        if (focus && active->isAncestorOf(focus) && parent_)
            parent_->setFocus(Qt::OtherFocusReason);
        active->hide();
    }
    if (wnd_) wnd_->update();
}

void CSheetsWnd::ActivateNeighbour(int direction) {
    std::vector<QWidget*> sheets;
    for (QWidget* sheet = GetFirstSheet(); sheet; sheet = GetNextSheet()) sheets.push_back(sheet);
    if (sheets.empty()) return;
    const auto count = static_cast<std::ptrdiff_t>(sheets.size());
    const auto at = std::find(sheets.begin(), sheets.end(), GetActiveSheet()) - sheets.begin();
    // With no active sheet, the next one is the first and the previous one the last.
    const std::ptrdiff_t from = at == count ? (direction > 0 ? -1 : 0) : at;
    QWidget* target =
        sheets[static_cast<std::size_t>(((from + direction) % count + count) % count)];
    ActivateSheet(target);
    ScrollTabIntoView(target);
}

void CSheetsWnd::ScrollTabIntoView(QWidget* sheet) {
    std::vector<TabGeometry> tabs = Tabs();
    int total = 0;
    for (const TabGeometry& t : tabs) total += t.labelWidth + 14;
    const auto tab = std::find_if(tabs.begin(), tabs.end(),
                                  [sheet](const TabGeometry& t) { return t.sheet == sheet; });
    if (tab == tabs.end()) return;
    const int width = tabArea_.width();
    // The tab box at offset 0; the arrows' limits apply.
    const int left = tab->tabBox.left() - scrollOffset_;
    const int right = tab->tabBox.left() + tab->tabBox.width() - scrollOffset_;
    int offset = scrollOffset_;
    while (left + offset < 0 && offset + kScrollStep <= 0) offset += kScrollStep;
    while (right + offset > width && -(offset - kScrollStep) < total &&
           left + offset - kScrollStep >= 0) {
        offset -= kScrollStep;
    }
    if (offset != scrollOffset_) {
        scrollOffset_ = offset;
        if (wnd_) wnd_->update();
    }
}

}  // namespace vud
