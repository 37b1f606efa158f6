#pragma once
// A pair of up/down arrows without a buddy box: a position within a range, moved one step per
// arrow click (held: repeated) or Up/Down key, without wrapping. Setting the range leaves the
// position alone; the next step brings it into the range. Scrolled() follows every step the
// user makes, also at either end.

#include <QTimer>
#include <QWidget>

namespace vud {

class CSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit CSpinButton(QWidget* parent = nullptr);

    void SetRange(int lower, int upper);
    void SetPos(int pos) { pos_ = pos; }
    int Pos() const { return pos_; }
    // One step as the arrows make it: +1 up, -1 down.
    void Step(int delta);

    QSize sizeHint() const override;

signals:
    void Scrolled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int lower_ = 0;
    int upper_ = 100;
    int pos_ = 0;
    int pressed_ = 0;  // +1 upper arrow held, -1 lower arrow held
    QTimer repeat_;
};

}  // namespace vud
