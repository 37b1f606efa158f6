/*
 * Narrows the base class's sheet enumeration by stepping past children with excluded IDs. Both
 * overrides move the one cursor kept in the base, so an enumeration starts with GetFirstSheet.
 */
#include "sheets/SheetsDialog.h"

#include <algorithm>

#include "sheets/ControlId.h"

namespace vud {

bool CSheetsDialog::IsExcluded(const QWidget* w) {
    return std::ranges::find(excludedSheetIds, ControlId(w)) != excludedSheetIds.end();
}

QWidget* CSheetsDialog::GetFirstSheet() {
    QWidget* w = CSheetsWnd::GetFirstSheet();
    while (w && IsExcluded(w)) w = CSheetsWnd::GetNextSheet();
    return w;
}

QWidget* CSheetsDialog::GetNextSheet() {
    QWidget* w = CSheetsWnd::GetNextSheet();
    while (w && IsExcluded(w)) w = CSheetsWnd::GetNextSheet();
    return w;
}

}  // namespace vud
