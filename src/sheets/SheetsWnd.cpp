#include "sheets/SheetsWnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>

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

}  // namespace vud

CSheetsWnd::CSheetsWnd() = default;

CSheetsWnd::~CSheetsWnd() {
    if (m_parent) m_parent->removeEventFilter(this);
    if (m_wnd) {
        m_wnd->DetachOwner();
        delete m_wnd.data();
    }
}

QWidget* CSheetsWnd::StripWindow() const {
    return m_wnd.data();
}

QWidget* CSheetsWnd::ScrollBar() const {
    return m_scrollBar.data();
}

QRect CSheetsWnd::GetStripRect(QWidget* parent) {
    if (!parent) return {};
    int h = parent->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, parent);
    QRect client = parent->rect();
    return QRect(client.x(), client.y() + client.height() - h, client.width(), h);
}

bool CSheetsWnd::CreateStrip(QWidget* parent, const QColor& background) {
    if (!parent || m_wnd) return false;
    for (QObject* child : parent->children()) {
        if (child->isWidgetType() &&
            vud::ControlId(static_cast<QWidget*>(child)) == kStripControlId) {
            return false;
        }
    }
    QRect rect = GetStripRect(parent);
    m_backBrush = background;
    auto* strip = new vud::SheetsStripWindow(this, parent);
    strip->setGeometry(rect);
    m_wnd = strip;
    OnCreate(strip);
    strip->show();
    m_parent = parent;
    parent->installEventFilter(this);
    return true;
}

void CSheetsWnd::OnCreate(QWidget* strip) {
    QRect client = strip->rect();
    int h = client.height();
    m_font = QFont(QStringLiteral("Arial"));
    // The character height (not the cell height), as a pixel size; 0 keeps the default size.
    int pixelSize = (h * 8) / 10;
    if (pixelSize > 0) m_font.setPixelSize(pixelSize);
    m_font.setWeight(QFont::Light);
    m_font.setItalic(false);
    m_font.setUnderline(false);
    m_font.setStrikeOut(false);

    auto* arrows = new vud::SheetsScrollArrows(this, strip);
    vud::SetControlId(arrows, 0);
    arrows->setGeometry(0, 0, 2 * h, h);
    arrows->show();
    m_scrollBar = arrows;

    m_tabArea = client;
    m_tabArea.setLeft(2 * h + 2);
}

void CSheetsWnd::OnStripDestroyed() {
    // The strip window dies with its parent (or on its own): stop watching the parent.
    if (m_parent) m_parent->removeEventFilter(this);
    m_parent = nullptr;
    m_enumCursor = nullptr;
}

bool CSheetsWnd::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_parent || !m_wnd) return QObject::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::Resize:
            LayoutParent();
            return true;  // the parent's own resize handling never sees size changes
        case QEvent::ChildAdded:
        case QEvent::ChildRemoved:
            m_wnd->update();
            return false;
        default:
            return false;
    }
}

void CSheetsWnd::LayoutParent() {
    if (!m_parent || !m_wnd) return;
    QRect strip = GetStripRect(m_parent);
    m_wnd->setGeometry(strip);
    m_wnd->update();
    QRect above(strip.x(), 0, strip.width(), std::max(0, strip.y()));
    for (QWidget* sheet = GetFirstSheet(); sheet; sheet = GetNextSheet()) {
        sheet->setGeometry(above);
        sheet->update();
    }
    m_tabArea.setWidth(m_wnd->width() - m_tabArea.x());
}

// The next widget child of the parent after `from` (or the first when from is null), in child
// order. Widgets that are windows of their own (menus, message boxes) are not child windows.
QWidget* CSheetsWnd::NextSibling(const QWidget* from) {
    if (!m_parent) return nullptr;
    const QObjectList& children = m_parent->children();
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
    while (w && w == m_wnd) w = NextSibling(w);
    m_enumCursor = w;
    return w;
}

QWidget* CSheetsWnd::GetNextSheet() {
    if (!m_enumCursor) return nullptr;
    QWidget* w = NextSibling(m_enumCursor);
    while (w && w == m_wnd) w = NextSibling(w);
    m_enumCursor = w;
    return w;
}

QString CSheetsWnd::GetSheetName(QWidget* sheet) {
    QString name = sheet->windowTitle();
    return name.isEmpty() ? QStringLiteral("Sheet") : name;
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
    const int H = m_tabArea.height();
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
    return m_wnd ? QFontMetrics(m_font, m_wnd.data()) : QFontMetrics(m_font);
}

std::vector<CSheetsWnd::TabGeometry> CSheetsWnd::Tabs() {
    return TabsFrom(m_scrollOffset + 6, Metrics());
}

void CSheetsWnd::DrawTabs(QPainter& dc) {
    if (m_tabArea == QRect(0, 0, 0, 0)) return;
    if (m_tabArea.width() <= 0 || m_tabArea.height() <= 0) return;
    const qreal ratio = dc.device() ? dc.device()->devicePixelRatioF() : 1.0;
    QPixmap buffer(m_tabArea.size() * ratio);
    if (buffer.isNull()) return;
    buffer.setDevicePixelRatio(ratio);

    QPainter mem(&buffer);
    mem.fillRect(QRect(QPoint(0, 0), m_tabArea.size()), m_backBrush);
    mem.setFont(m_font);
    mem.setPen(Qt::black);
    mem.setBackgroundMode(Qt::TransparentMode);

    QWidget* active = GetActiveSheet();
    m_totalTabWidth = 0;
    const TabGeometry* activeTab = nullptr;
    const std::vector<TabGeometry> tabs = TabsFrom(m_scrollOffset + 6, Metrics());
    auto drawTab = [&](const TabGeometry& t, const QColor& fill) {
        QRegion shape(t.outline, Qt::OddEvenFill);
        vud::FillRegion(mem, shape, fill);
        vud::FillRegion(mem, vud::FrameOf(shape), Qt::black);
        mem.drawText(t.tabBox, Qt::AlignCenter | Qt::TextSingleLine, GetSheetName(t.sheet));
    };
    for (const TabGeometry& t : tabs) {
        drawTab(t, m_backBrush);
        if (t.sheet == active) activeTab = &t;
        m_totalTabWidth += t.labelWidth + 14;
    }
    if (activeTab) drawTab(*activeTab, Qt::white);
    mem.end();

    dc.drawPixmap(m_tabArea.topLeft(), buffer);
}

void CSheetsWnd::PaintStrip(QPainter& dc) {
    QRegion rest = QRegion(m_wnd->rect());
    if (m_tabArea.width() > 0 && m_tabArea.height() > 0) rest -= QRegion(m_tabArea);
    vud::FillRegion(dc, rest, m_backBrush);
    DrawTabs(dc);
}

void CSheetsWnd::OnHScroll(int code, QWidget* source) {
    if (!source || source != m_scrollBar) return;
    int step = 0;
    if (code == LineLeft) step = kScrollStep;
    if (code == LineRight) step = -kScrollStep;
    const int offset = m_scrollOffset + step;
    if (offset <= 0 && -offset < m_totalTabWidth) {
        m_scrollOffset = offset;
        if (m_wnd) m_wnd->update();
    }
}

QWidget* CSheetsWnd::SheetFromPoint(QPoint point) {
    if (!vud::PtInRect(m_tabArea, point)) return nullptr;
    const int px = point.x() - m_tabArea.x() - m_scrollOffset;
    for (const TabGeometry& t : TabsFrom(6, Metrics())) {
        if (t.x0 - 6 < px && px <= t.x0 + t.labelWidth + 6) return t.sheet;
    }
    return nullptr;
}

void CSheetsWnd::OnLButtonDown(QPoint point) {
    if (!vud::PtInRect(m_tabArea, point)) return;
    QWidget* hit = SheetFromPoint(point);
    if (!hit) return;
    QWidget* active = GetActiveSheet();
    if (hit == active) return;
    hit->show();
    QCoreApplication::postEvent(hit, new QEvent(vud::kSheetShownEvent));
    if (active) active->hide();
    if (m_wnd) m_wnd->update();
}
