#pragma once
// Turns the wheel's movement into whole notches. A common wheel sends 120 eighths of a degree per
// notch; touchpads and smooth wheels send smaller amounts, which add up here until they make a
// notch. Turning the other way, or starting a new touchpad gesture, starts again from nothing.

#include <QWheelEvent>

namespace vud {

class WheelNotches {
public:
    static constexpr int kNotch = 120;

    // The whole notches an event completes: positive away from the user, negative toward them.
    int Add(const QWheelEvent& event) {
        if (event.phase() == Qt::ScrollBegin) rest_ = 0;
        const long long delta = event.angleDelta().y();
        if (delta == 0) return 0;
        if ((delta > 0) != (rest_ > 0) && rest_ != 0) rest_ = 0;
        const long long total = rest_ + delta;
        const long long notches = total / kNotch;
        rest_ = total - notches * kNotch;
        return static_cast<int>(notches);
    }

private:
    long long rest_ = 0;  // always within -119 .. 119
};

}  // namespace vud
