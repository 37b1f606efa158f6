/*
 * Shows one icon in a widget that takes the icon's size, keeping pointers to the caller's group
 * and frame rather than copies.
 */
#include "icons/IconView.h"

#include <QPainter>

#include "data/SpriteFile.h"
#include "icons/IconDrawing.h"

namespace vud {

CIconView::CIconView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(0, 0);
}

void CIconView::SetIcon(const SpriteGroup* group, const SpriteFrame* frame) {
    // The two pointers are set or cleared together, so paintEvent needs to test only frame_ before
    // it uses group_.
    const bool drawable = group && frame && frame->packedPixels && frame->packedAlpha;
    group_ = drawable ? group : nullptr;
    frame_ = drawable ? frame : nullptr;
    resize(drawable ? QSize(group->width, group->height) : QSize(0, 0));
    update();
}

void CIconView::paintEvent(QPaintEvent*) {
    if (!frame_) return;
    QPainter painter(this);
    ShowIcon(painter, 0, 0, group_->width, group_->height, *frame_);
}

}  // namespace vud
