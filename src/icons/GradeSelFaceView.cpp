#include "icons/GradeSelFaceView.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <limits>
#include <memory>

#include "data/SpriteFile.h"
#include "icons/IconDrawing.h"
#include "sheets/ControlId.h"
#include "sheets/SheetEvents.h"

namespace vud {

namespace {

constexpr ColorRef kLabelText = 0xFFFFFF;  // white
constexpr ColorRef kLabelBack = 0;         // on black

// Places far outside any client area (from damaged files with huge icons) are kept where
// arithmetic on them cannot overflow.
constexpr std::int64_t kFar = std::int64_t{1} << 29;
int Near(std::int64_t v) {
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}
std::int32_t Saturate(std::int64_t v) {
    return static_cast<std::int32_t>(std::min<std::int64_t>(v, std::numeric_limits<int>::max()));
}

// The icons' places are shared by every picker of a list (the Grade and Button pages show the
// same one at different widths): the last layout, by which picker, of which list, for which width.
struct Placement {
    std::uint64_t picker = 0;
    const SpriteGroup* groups = nullptr;
    int clientWidth = -1;
};
Placement lastPlacement;
std::uint64_t pickersMade = 0;

}  // namespace

CGradeSelFaceView::CGradeSelFaceView(QWidget* parent)
    : QAbstractScrollArea(parent), notifyWindow_(parent), serial_(++pickersMade) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    // The scroll bar stays, so the client width and with it the layout never depend on it.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(kLineStep);
    SetControlId(this, kControlId);
}

CGradeSelFaceView::~CGradeSelFaceView() {
    if (lastPlacement.picker == serial_) lastPlacement = {};
}

void CGradeSelFaceView::SetGroupList(const SpriteGroup* firstGroup) {
    groups_ = firstGroup;
    hoverGroup_ = nullptr;
    hoverFrame_ = nullptr;
    hoverIndex_ = -1;
    // A list at the address of an earlier one is laid out anew.
    if (lastPlacement.picker == serial_) lastPlacement = {};
    UpdateScrollRange();
    viewport()->update();
}

int CGradeSelFaceView::LayoutIcons() {
    lastPlacement = {};
    if (!groups_) return 0;
    const std::int64_t clientWidth = viewport()->width();
    std::int64_t x = 2, y = 2, rowHeight = 0;
    ForEachSpriteIcon(groups_, [&](int, const SpriteGroup& g, SpriteFrame& f) {
        f.x = Saturate(x);
        f.y = Saturate(y);
        rowHeight = std::max<std::int64_t>(rowHeight, g.height);
        x += g.width + 5;
        // The width of the icon just placed decides, whatever the next one's is.
        if (x + g.width >= clientWidth) {
            y += rowHeight + 5;
            x = 2;
            rowHeight = 0;
        }
        return true;
    });
    lastPlacement = {serial_, groups_, viewport()->width()};
    laidOutHeight_ = Saturate(y + rowHeight + 5);
    return laidOutHeight_;
}

int CGradeSelFaceView::EnsureLaidOut() {
    if (!groups_) return 0;
    const Placement& last = lastPlacement;
    if (last.picker == serial_ && last.groups == groups_ && last.clientWidth == viewport()->width())
        return laidOutHeight_;
    return LayoutIcons();
}

void CGradeSelFaceView::UpdateScrollRange() {
    // Hidden pickers (the pages not shown at start-up) lay out once, when they are shown.
    rangeOutdated_ = !isVisible();
    if (rangeOutdated_) return;
    const int height = EnsureLaidOut();
    const int page = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, height - page));
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(kLineStep);
}

QRect CGradeSelFaceView::BorderRect(const SpriteFrame& f) const {
    const std::int64_t y = std::int64_t{f.y} - verticalScrollBar()->value();
    return QRect(QPoint(Near(std::int64_t{f.x} - 2), Near(y - 2)),
                 QPoint(Near(std::int64_t{f.x} + f.width + 1), Near(y + f.height + 1)));
}

CGradeSelFaceView::Hit CGradeSelFaceView::FindIconAt(QPoint p) const {
    const std::int64_t sy = verticalScrollBar()->value();
    Hit hit;
    ForEachSpriteIcon(groups_, [&](int index, const SpriteGroup& g, const SpriteFrame& f) {
        const std::int64_t top = f.y - sy;
        if (p.x() >= f.x && p.y() >= top && p.x() <= std::int64_t{f.x} + g.width &&
            p.y() <= top + g.height) {
            hit = {index, &g, &f};
            return false;
        }
        return true;
    });
    return hit;
}

void CGradeSelFaceView::paintEvent(QPaintEvent* event) {
    if (!groups_) return;  // the background only
    EnsureLaidOut();       // another picker may have placed the icons for its own width
    QPainter painter(viewport());
    DrawIcons(painter, event->rect());
}

void CGradeSelFaceView::DrawIcons(QPainter& painter, const QRect& area) {
    const std::int64_t sy = verticalScrollBar()->value();
    int index = 0;
    for (const SpriteGroup* g = groups_; g; g = g->next) {
        std::unique_ptr<std::uint16_t[]> buffer;  // one per group, at its first icon drawn
        for (const SpriteFrame* f = g->firstFrame; f; f = f->next, ++index) {
            const std::int64_t top = f->y - sy;
            // Places only grow down the list: nothing after an icon below the area is drawn.
            if (top - 2 > area.bottom()) return;
            if (top + std::max(f->height + 1, 10) < area.top()) continue;  // border and label
            const QRect border = BorderRect(*f);
            const int y = border.top() + 2;
            if (!border.united(NumberLabelRect(f->x, y, index)).intersects(area)) continue;
            ShowIcon(painter, f->x, y, g->width, g->height, *f, &buffer);
            const ColorRef colour = g != hoverGroup_   ? kFrameColour
                                    : f == hoverFrame_ ? kHoverColour
                                                       : kGroupColour;
            DrawDoubleFrame(painter, border.left(), border.top(), border.right(), border.bottom(),
                            colour);
            DrawNumberLabel(painter, f->x, y, index, kLabelText, kLabelBack);
        }
    }
}

void CGradeSelFaceView::HoverAt(QPoint client) {
    EnsureLaidOut();
    const Hit hit = FindIconAt(client);
    hoverIndex_ = hit.iconIndex;
    const SpriteFrame* previous = hoverFrame_;
    hoverGroup_ = hit.group;
    hoverFrame_ = hit.frame;
    if (hit.frame == previous) return;
    // Only the two borders change; what is painted there follows the rule of a full paint.
    if (previous) viewport()->update(BorderRect(*previous));
    if (hit.frame) viewport()->update(BorderRect(*hit.frame));
}

void CGradeSelFaceView::mouseMoveEvent(QMouseEvent* event) {
    HoverAt(event->position().toPoint());
    if (hoverFrame_) QAbstractScrollArea::mouseMoveEvent(event);
}

void CGradeSelFaceView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // The icon under the click itself, also when the view scrolled under a still pointer.
        HoverAt(event->position().toPoint());
        if (hoverIndex_ != -1 && notifyWindow_) {
            IconPickedEvent picked(hoverIndex_);
            QCoreApplication::sendEvent(notifyWindow_, &picked);
        }
        event->accept();
        return;
    }
    QAbstractScrollArea::mousePressEvent(event);
}

bool CGradeSelFaceView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip && describeUses_) {
        auto* help = static_cast<QHelpEvent*>(event);
        const Hit hit = FindIconAt(help->pos());
        if (hit.iconIndex >= 0) {
            QToolTip::showText(help->globalPos(), describeUses_(hit.iconIndex), viewport());
        } else {
            QToolTip::hideText();
        }
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CGradeSelFaceView::contextMenuEvent(QContextMenuEvent* event) {
    // A right click reaches the picker through its viewport, in the viewport's coordinates.
    const Hit hit = findUses_ ? FindIconAt(event->pos()) : Hit{};
    if (hit.iconIndex < 0) {
        event->ignore();  // the window's own menu
        return;
    }
    QMenu menu(this);
    const int icon = hit.iconIndex;
    menu.addAction(
        QCoreApplication::translate("CGradeSelFaceView", "Find uses of icon %1").arg(icon), this,
        [this, icon] {
            // Once the menu has closed: what it opens may be a pop-up of its own.
            QTimer::singleShot(0, this, [this, icon] { findUses_(icon); });
        });
    menu.exec(event->globalPos());
    event->accept();
}

void CGradeSelFaceView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
    viewport()->update();
}

void CGradeSelFaceView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    if (rangeOutdated_) UpdateScrollRange();
}

void CGradeSelFaceView::scrollContentsBy(int dx, int dy) {
    viewport()->scroll(dx, dy);
    if (viewport()->underMouse()) HoverAt(viewport()->mapFromGlobal(QCursor::pos()));
}

}  // namespace vud
