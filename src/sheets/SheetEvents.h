#pragma once
// The two notifications between the tab strip, the main window, the pages and the icon pickers.

#include <QEvent>

namespace vud {

// Posted to a sheet after its tab was clicked and it was shown; the main window relays it to the
// Grade and Level pages. Pages refresh their captions on it.
inline constexpr QEvent::Type kSheetShownEvent = static_cast<QEvent::Type>(QEvent::User + 5);

// Sent by an icon picker to its page when an icon is clicked; carries the icon index.
inline constexpr QEvent::Type kIconPickedEvent = static_cast<QEvent::Type>(QEvent::User + 6);

class IconPickedEvent : public QEvent {
public:
    explicit IconPickedEvent(int iconIndex) : QEvent(kIconPickedEvent), iconIndex_(iconIndex) {}
    int iconIndex() const { return iconIndex_; }

private:
    int iconIndex_;
};

}  // namespace vud
