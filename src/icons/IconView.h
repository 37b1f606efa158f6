#pragma once
// One icon shown unscaled at the top-left of a small widget of the icon's size, as the Button
// page shows the current button's icon. A frame without streams (a damaged file) shows nothing.

#include <QWidget>

namespace vud {

struct SpriteFrame;
struct SpriteGroup;

class CIconView : public QWidget {
public:
    explicit CIconView(QWidget* parent);

    // The icon to show (both null: none); the widget takes the group's icon size.
    void SetIcon(const SpriteGroup* group, const SpriteFrame* frame);
    const SpriteFrame* frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const SpriteGroup* group_ = nullptr;
    const SpriteFrame* frame_ = nullptr;
};

}  // namespace vud
