#pragma once
// The face picker: a scrolling view of every icon of the icon list in a flowing grid, each icon
// on a black cell of its group's size, framed and labelled with its icon index. The icon under
// the mouse pointer is highlighted; a click on an icon reports its index at once to the notify
// window (an IconPickedEvent sent synchronously, so the page has handled the pick when the click
// handler returns). The picker changes no data except the icons' places in the grid, which it
// writes into the frames' x and y (scroll coordinates) before every paint and every hit test.
//
// A page embeds one as a child: create it with the page as parent (it notifies its parent unless
// told otherwise), place it, and hand it the icon list with SetGroupList once that is loaded.

#include <cstdint>
#include <functional>

#include <QAbstractScrollArea>
#include <QString>

#include "data/DibBuffer.h"

class QObject;
class QPainter;

namespace vud {

struct SpriteFrame;
struct SpriteGroup;

class CGradeSelFaceView : public QAbstractScrollArea {
public:
    // The control ID a picker carries on its page.
    static constexpr int kControlId = 0xE900;
    // Border colours: icons of other groups than the hovered one, the other icons of the hovered
    // group, the hovered icon.
    static constexpr ColorRef kFrameColour = 128;     // dark red
    static constexpr ColorRef kGroupColour = 255;     // red
    static constexpr ColorRef kHoverColour = 0xFF00;  // green
    static constexpr int kLineStep = 20;              // pixels per scroll-bar arrow click

    explicit CGradeSelFaceView(QWidget* parent);
    ~CGradeSelFaceView() override;

    void SetNotifyWindow(QObject* window) { notifyWindow_ = window; }
    // What uses an icon: the tooltip of the icon under the pointer, and the context menu's "Find
    // uses of icon N" (a right click on an icon; picking stays a left click). Without them, no
    // tooltip and no menu of the picker's own.
    void SetIconUses(std::function<QString(int icon)> describe,
                     std::function<void(int icon)> findUses) {
        describeUses_ = std::move(describe);
        findUses_ = std::move(findUses);
    }
    // The first group of the icon list; only read (besides the frames' places).
    void SetGroupList(const SpriteGroup* firstGroup);
    const SpriteGroup* groupList() const { return groups_; }

    // Places every icon for the current client width: from (2, 2), 5 pixels apart, a new row as
    // soon as the next place plus the width of the icon just placed reaches the client width;
    // rows 5 pixels apart, each as high as its tallest icon. Returns the height of the laid-out
    // area (0 without a list).
    int LayoutIcons();

    struct Hit {
        int iconIndex = -1;
        const SpriteGroup* group = nullptr;
        const SpriteFrame* frame = nullptr;
    };
    // The icon at a client point as last laid out, its right and bottom edges included.
    Hit FindIconAt(QPoint client) const;

    // The icon under the pointer at the last mouse move or click, -1 for none.
    int hoverIndex() const { return hoverIndex_; }
    // The frame's border rectangle in client coordinates (two pixels around the icon).
    QRect BorderRect(const SpriteFrame& frame) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Draws the icons whose cell, border or label meets `area`, in icon index order.
    void DrawIcons(QPainter& painter, const QRect& area);
    // LayoutIcons unless the places are already this picker's for its list and client width.
    int EnsureLaidOut();
    // The scroll range for the laid-out height; a hidden picker does it when it is shown.
    void UpdateScrollRange();
    void HoverAt(QPoint client);

    QObject* notifyWindow_;
    const SpriteGroup* groups_ = nullptr;
    const SpriteGroup* hoverGroup_ = nullptr;
    const SpriteFrame* hoverFrame_ = nullptr;
    int hoverIndex_ = -1;
    std::function<QString(int)> describeUses_;
    std::function<void(int)> findUses_;
    const std::uint64_t serial_;  // tells this picker's layouts from those of any other
    int laidOutHeight_ = 0;       // the height of this picker's last layout
    bool rangeOutdated_ = false;  // the list or the size changed while the picker was hidden
};

}  // namespace vud
