#pragma once
// A page over one of the game-wide tables of the MuaTable: a list chooses the entry (its position
// is the entry's index), and the entry's boxes and lists show it and store every change at once.
// Binding sets the table's count to the length of the list and shows entry 0. The Magic, Upgrade,
// Ability and Object Type pages are this page described by their data: template, list, field
// rows in exchange order.

#include <cstdint>
#include <span>

#include "data/MuaTable.h"
#include "pages/Page.h"

namespace vud {

template <typename Entry>
struct MuaTablePageLayout {
    const PageTemplate& tmpl;
    int listId;                                    // the list that chooses the entry
    std::int32_t MuaTable::*count;                 // set to the list's length when bound
    std::span<Entry> (*entries)(MuaTable& table);  // the table the page edits
    std::span<const Field<Entry>> rows;            // in the page's exchange order
};

template <typename Entry>
class CMuaTablePro : public CPage {
public:
    CMuaTablePro(const MuaTablePageLayout<Entry>& layout, UserPrompts& prompts, QWidget* parent);

    void Bind(MuaTable* table);
    bool IsBound() const override { return table_ != nullptr; }
    // What binding a page of this layout sets the table's count to, without a page: the length
    // of its list.
    static void SetCount(const MuaTablePageLayout<Entry>& layout, MuaTable& table);
    // The index of the entry shown.
    int current() const { return current_; }

private:
    // The entry shown, as the list chooses it.
    class EntryPosition final : public PagePosition {
    public:
        explicit EntryPosition(CMuaTablePro& page) : page_(page) {}
        int Position() const override { return page_.current_; }
        void MoveToPosition(int position) override;
        QString PositionName() const override;

    private:
        CMuaTablePro& page_;
    };

    Entry* CurrentEntry() const;

    const MuaTablePageLayout<Entry>& layout_;
    MuaTable* table_ = nullptr;
    int current_ = 0;
    EntryPosition entry_{*this};
};

extern template class CMuaTablePro<MagicEntry>;
extern template class CMuaTablePro<UpgradeEntry>;
extern template class CMuaTablePro<AbilityEntry>;
extern template class CMuaTablePro<ObjectTypeRecord>;

// The rows of the Magic, Upgrade and Ability pages: a label at x 57 on the row of its control, the
// controls at x 135.
constexpr ControlTemplate TableLabel(const char* text, int y) {
    return {kNoControlId, ControlKind::Label, text, 57, y + 2, 76, 8};
}
constexpr ControlTemplate TableBox(int id, int y) {
    return {id, ControlKind::Edit, nullptr, 135, y, 40, 12};
}
constexpr ControlTemplate TableList(int id, int y, int w, int h,
                                    std::span<const char* const> items) {
    return {id, ControlKind::DropList, nullptr, 135, y, w, h, items};
}
// A "Magic Style A:" or "Magic Style B:" list.
constexpr ControlTemplate StyleList(int id, int y, int h) {
    return TableList(id, y, 67, h, kMagicStyleNames);
}

}  // namespace vud
