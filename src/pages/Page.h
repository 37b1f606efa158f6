#pragma once
// What every editor page shares: controls built from its template, the data exchange, and the
// prompts. Pages are plain child widgets of the main window: Enter and Escape pass through them
// to the main window, which ignores both, so they never close or hide a page.

#include <stdexcept>
#include <string>

#include <QWidget>

#include "pages/DataExchange.h"
#include "pages/PageTemplate.h"
#include "sheets/ControlId.h"

namespace vud {

class UserPrompts;

class CPage : public QWidget {
public:
    CPage(const PageTemplate& tmpl, UserPrompts& prompts, QWidget* parent);

    template <typename T = QWidget>
    T* Control(int controlId) const {
        T* w = FindControl<T>(this, controlId);
        if (!w) throw std::logic_error("page: no control " + std::to_string(controlId));
        return w;
    }

protected:
    UserPrompts& prompts_;
    PageExchange exchange_;
};

// A page whose contents are not built yet: only its template's size, font and caption.
class CEmptyPage : public CPage {
public:
    CEmptyPage(int templateId, UserPrompts& prompts, QWidget* parent);
};

}  // namespace vud
