#pragma once
// The tab strip for use inside a dialog: children with control ID 1 or 2 (a dialog's OK and
// Cancel buttons) are never sheets, so they get no tab, are never moved by the layout and are
// never shown or hidden by the strip.

#include <array>

#include "sheets/SheetsWnd.h"

namespace vud {

class CSheetsDialog : public CSheetsWnd {
public:
    static constexpr std::array<int, 2> excludedSheetIds{1, 2};

    QWidget* GetNextSheet() override;
    QWidget* GetFirstSheet() override;

private:
    static bool IsExcluded(const QWidget* w);
};

}  // namespace vud
