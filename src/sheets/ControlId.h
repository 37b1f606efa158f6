#pragma once
// Widgets carry the numeric control IDs of their templates, so the tab strip can tell sheets from
// buttons and tests can find a control by its number.

#include <QVariant>
#include <QWidget>

namespace vud {

inline constexpr char kControlIdProperty[] = "vudControlId";

inline void SetControlId(QWidget* w, int id) {
    w->setProperty(kControlIdProperty, id);
}

// The widget's control ID, or -1 when it has none.
inline int ControlId(const QWidget* w) {
    QVariant v = w->property(kControlIdProperty);
    return v.isValid() ? v.toInt() : -1;
}

// The first descendant of parent with the given control ID.
template <typename T = QWidget>
T* FindControl(const QWidget* parent, int id) {
    for (T* w : parent->findChildren<T*>()) {
        if (ControlId(w) == id) return w;
    }
    return nullptr;
}

}  // namespace vud
