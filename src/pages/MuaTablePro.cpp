/*
 * Runs a page that shows and edits one entry of a table at a time. The constructor gives the
 * exchange a function that looks up the entry at current_ afresh, so a move changes current_ first
 * and calls LoadAndShow after it. Until Bind sets table_, that function returns null and list
 * choices are ignored.
 */
#include "pages/MuaTablePro.h"

#include <QComboBox>
#include <stdexcept>
#include <string>

namespace vud {

template <typename Entry>
CMuaTablePro<Entry>::CMuaTablePro(const MuaTablePageLayout<Entry>& layout, UserPrompts& prompts,
                                  QWidget* parent)
    : CPage(layout.tmpl, prompts, parent), layout_(layout) {
    AddPosition(entry_);
    const auto entry = [this] { return CurrentEntry(); };
    for (const Field<Entry>& row : layout.rows) exchange_.Rows<Entry>(entry, {row});
    auto* list = Control<QComboBox>(layout.listId);
    // Choosing an entry shows it; nothing is stored.
    exchange_.OnSelection(layout.listId, WhenBound([this, list] {
                              // A list with nothing selected reports -1, which must not become an
                              // index into the table.
                              if (list->currentIndex() < 0) return;
                              current_ = list->currentIndex();
                              exchange_.LoadAndShow();
                          }));
}

template <typename Entry>
void CMuaTablePro<Entry>::SetCount(const MuaTablePageLayout<Entry>& layout, MuaTable& table) {
    for (const ControlTemplate& control : layout.tmpl.controls) {
        if (control.id == layout.listId)
            table.*layout.count = static_cast<std::int32_t>(control.items.size());
    }
}

template <typename Entry>
void CMuaTablePro<Entry>::Bind(MuaTable* table) {
    auto* list = Control<QComboBox>(layout_.listId);
    // Checked before anything changes, so a failed bind leaves the page as it was. CurrentEntry
    // indexes without a check of its own and relies on this.
    if (static_cast<std::size_t>(list->count()) > layout_.entries(*table).size()) {
        throw std::logic_error("page " + std::to_string(layout_.tmpl.templateId) +
                               ": more list entries than the table has room for");
    }
    current_ = 0;
    table_ = table;
    table->*layout_.count = list->count();
    // Setting an index the list already has signals no change, hence the explicit load below.
    list->setCurrentIndex(0);
    exchange_.LoadAndShow();
}

template <typename Entry>
void CMuaTablePro<Entry>::EntryPosition::MoveToPosition(int position) {
    auto* list = page_.template Control<QComboBox>(page_.layout_.listId);
    if (position < 0 || position >= list->count()) return;
    list->setCurrentIndex(position);
    page_.current_ = position;
    // Unbound, only the list and current_ move; Bind sets both back to 0.
    if (page_.table_) page_.exchange_.LoadAndShow();
}

template <typename Entry>
QString CMuaTablePro<Entry>::EntryPosition::PositionName() const {
    return page_.template Control<QComboBox>(page_.layout_.listId)->itemText(page_.current_);
}

template <typename Entry>
Entry* CMuaTablePro<Entry>::CurrentEntry() const {
    return table_ ? &layout_.entries(*table_)[static_cast<std::size_t>(current_)] : nullptr;
}

// The member definitions are visible only here, so each entry type declared extern in the header
// needs its instantiation in this list to link.
template class CMuaTablePro<MagicEntry>;
template class CMuaTablePro<UpgradeEntry>;
template class CMuaTablePro<AbilityEntry>;
template class CMuaTablePro<ObjectTypeRecord>;

}  // namespace vud
