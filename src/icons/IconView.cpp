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
    const bool drawable = group && frame && frame->packedPixels && frame->packedAlpha;
    group_ = drawable ? group : nullptr;
    frame_ = drawable ? frame : nullptr;
    resize(drawable ? QSize(group->width, group->height) : QSize(0, 0));
    update();
}

void CIconView::paintEvent(QPaintEvent*) {
    if (!frame_) return;
    const int w = group_->width;
    const int h = group_->height;
    const auto buffer = AllocDibBuffer(w, h);
    ClearDibBuffer(w, h, buffer.get(), 0);
    BlitPackedSprite(w, h, 0, 0, w, h, buffer.get(), frame_->packedPixels.get(),
                     frame_->packedAlpha.get());
    QPainter painter(this);
    ShowDibBuffer(painter, 0, 0, w, h, buffer.get());
}

}  // namespace vud
