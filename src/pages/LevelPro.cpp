/*
 * Edits a record's levels one at a time and shows, beside each bonus, its sum over all levels up
 * to the current one. The constructor registers two sets of rows: fields of the record itself,
 * with the two button lists, and fields of the level that levels_ stands on. Bind sets the record,
 * puts the selectors back and gives them their limits before anything is shown. After that, edits
 * of a bonus refresh the totals, and edits of a count move the limit of its selector.
 */
#include "pages/LevelPro.h"

namespace vud {

namespace {

using K = ControlKind;
using L = CLevelPro;
using R = CharacterRecord;

// The helpers take the top of the box beside the label. A text 8 high next to a box 12 high is
// centred by adding (12 - 8) / 2 = 2, so the label for the box at y 20 lies at 22.
constexpr ControlTemplate LevelLabel(const char* text, int y) {
    return {kNoControlId, K::Label, text, 16, y + 2, 64, 8};
}
constexpr ControlTemplate ListLabel(const char* text, int y) {
    return {kNoControlId, K::Label, text, 7, y + 2, 70, 8};
}
constexpr ControlTemplate Equals(int y) {
    return {kNoControlId, K::Label, "=", 139, y + 2, 7, 8};
}

const ControlTemplate kControls[] = {
    {L::IDC_LEVEL_GROUP, K::GroupBox, "Level 1/1", 7, 7, 208, 106},
    LevelLabel("Next Exp:", 20),
    {L::IDC_NEXT_EXP, K::Edit, nullptr, 82, 20, 53, 12},
    LevelLabel("Add HP:", 37),
    {L::IDC_ADD_HP, K::Edit, nullptr, 82, 37, 52, 12},
    Equals(37),
    {L::IDC_TOTAL_HP, K::ReadOnlyEdit, nullptr, 147, 37, 40, 12},
    LevelLabel("Add MP:", 54),
    {L::IDC_ADD_MP, K::Edit, nullptr, 82, 54, 52, 12},
    Equals(54),
    {L::IDC_TOTAL_MP, K::ReadOnlyEdit, nullptr, 147, 54, 40, 12},
    LevelLabel("Add Attack Point:", 72),
    {L::IDC_ADD_ATTACK, K::Edit, nullptr, 82, 72, 52, 12},
    Equals(72),
    {L::IDC_TOTAL_ATTACK, K::ReadOnlyEdit, nullptr, 147, 72, 40, 12},
    LevelLabel("Add Armor:", 89),
    {L::IDC_ADD_ARMOR, K::Edit, nullptr, 82, 89, 52, 12},
    Equals(89),
    {L::IDC_TOTAL_ARMOR, K::ReadOnlyEdit, nullptr, 147, 90, 40, 12},
    {L::IDC_BACK, K::PushButton, "< &Back", 23, 117, 50, 11},
    {L::IDC_NEXT, K::PushButton, "Next >", 82, 117, 50, 11},
    ListLabel("Command Count:", 145),
    {L::IDC_COMMAND_COUNT, K::Edit, nullptr, 79, 145, 52, 12},
    ListLabel("Reserved:", 162),
    {L::IDC_COMMAND_RESERVED0, K::Edit, nullptr, 79, 162, 26, 12},
    {L::IDC_COMMAND_RESERVED1, K::Edit, nullptr, 105, 162, 26, 12},
    ListLabel("Button index:", 179),
    {L::IDC_COMMAND_ENTRY, K::Edit, nullptr, 79, 179, 32, 12},
    {L::IDC_COMMAND_POSITION, K::Label, "00", 113, 181, 9, 8},
    {L::IDC_COMMAND_SPIN, K::Spin, nullptr, 123, 179, 9, 11},
    ListLabel("Sub Menu Count:", 214),
    {L::IDC_SUBMENU_COUNT, K::Edit, nullptr, 79, 214, 52, 12},
    ListLabel("Reserved:", 231),
    {L::IDC_SUBMENU_RESERVED0, K::Edit, nullptr, 79, 231, 26, 12},
    {L::IDC_SUBMENU_RESERVED1, K::Edit, nullptr, 105, 231, 26, 12},
    ListLabel("Button index:", 247),
    {L::IDC_SUBMENU_ENTRY, K::Edit, nullptr, 79, 247, 32, 12},
    {L::IDC_SUBMENU_POSITION, K::Label, "00", 113, 249, 9, 8},
    {L::IDC_SUBMENU_SPIN, K::Spin, nullptr, 123, 247, 9, 11},
};

const PageTemplate kTemplate{133, "Level", 466, 294, "Times New Roman", 8, kControls};

// Each bonus box and the box of its running total.
struct Bonus {
    // The member pointer lets one Total method serve all four bonuses.
    int box, total;
    std::int32_t LevelRecord::*field;
};
constexpr Bonus kBonuses[] = {
    {L::IDC_ADD_ARMOR, L::IDC_TOTAL_ARMOR, &LevelRecord::addArmor},
    {L::IDC_ADD_ATTACK, L::IDC_TOTAL_ATTACK, &LevelRecord::addAttackPoint},
    {L::IDC_ADD_HP, L::IDC_TOTAL_HP, &LevelRecord::addHp},
    {L::IDC_ADD_MP, L::IDC_TOTAL_MP, &LevelRecord::addMp},
};

}  // namespace

const PageTemplate& CLevelPro::Template() {
    return kTemplate;
}

CLevelPro::CLevelPro(UserPrompts& prompts, QWidget* parent)
    : CPage(kTemplate, prompts, parent),
      levels_(
          *this, {IDC_LEVEL_GROUP, IDC_BACK, IDC_NEXT, "Level", kMaxLevels, true},
          [this] { return record_->numberOfLevel; }, [this] { ShowCurrentLevel(); }),
      commands_(*this, IDC_COMMAND_SPIN, IDC_COMMAND_POSITION, 1, kMaxListEntries),
      subMenus_(*this, IDC_SUBMENU_SPIN, IDC_SUBMENU_POSITION, 1, kMaxListEntries) {
    // The lists have room for 1000 entries: counts are stored within 0 .. 1000 (the box keeps
    // what was typed), and the spin buttons move within the count.
    exchange_.Rows<R>([this] { return record_; },
                      {
                          {IDC_COMMAND_COUNT, &R::commandCount, CountWithin(0, kMaxListEntries)},
                          {IDC_COMMAND_ENTRY, &R::commandButtonIndex, commands_},
                          {IDC_COMMAND_RESERVED0, &R::commandReserved, 0},
                          {IDC_COMMAND_RESERVED1, &R::commandReserved, 1},
                          {IDC_SUBMENU_RESERVED0, &R::subMenuReserved, 0},
                          {IDC_SUBMENU_RESERVED1, &R::subMenuReserved, 1},
                          {IDC_SUBMENU_COUNT, &R::subMenuCount, CountWithin(0, kMaxListEntries)},
                          {IDC_SUBMENU_ENTRY, &R::subMenuButtonIndex, subMenus_},
                      });
    // Looked up at each use, so the same five boxes follow levels_ from level to level.
    exchange_.Rows<LevelRecord>(
        [this] { return record_ ? &record_->levels[levels_.index()] : nullptr; },
        {
            {IDC_NEXT_EXP, &LevelRecord::nextExp},
            {IDC_ADD_ARMOR, &LevelRecord::addArmor},
            {IDC_ADD_ATTACK, &LevelRecord::addAttackPoint},
            {IDC_ADD_HP, &LevelRecord::addHp},
            {IDC_ADD_MP, &LevelRecord::addMp},
        });
    // The total boxes have no field in the record; their values come from Total when shown. A
    // change in a bonus box therefore needs a Show, or the sum beside it would stay old.
    for (const Bonus& b : kBonuses) {
        exchange_.Computed(b.total, [this, field = b.field] { return Total(field); });
        exchange_.After(b.box, [this] { exchange_.Show(); });
    }
    // The limit comes from the stored count, not from the typed text: typing 1500 cannot move the
    // selector past 1000. These handlers run after the row has stored its value, so record_
    // already holds the new count.
    exchange_.After(IDC_COMMAND_COUNT, [this] { commands_.SetLast(record_->commandCount); });
    exchange_.After(IDC_SUBMENU_COUNT, [this] { subMenus_.SetLast(record_->subMenuCount); });
}

// The record must not be null, since its counts are read here. The limits are set again for each
// record because the lists differ in length, and before ShowCurrentLevel, so the entries are
// loaded with the selectors in their final state.
void CLevelPro::Bind(CharacterRecord* record) {
    record_ = record;
    levels_.Reset();
    commands_.Reset();
    subMenus_.Reset();
    commands_.SetLast(record->commandCount);
    subMenus_.SetLast(record->subMenuCount);
    ShowCurrentLevel();
}

// Sums one bonus from the first level through the current one, inclusive: with bonuses 10, 20 and
// 30 and index 2 the total is 60. Without a record it is 0.
std::int32_t CLevelPro::Total(std::int32_t LevelRecord::*field) const {
    if (!record_) return 0;
    // Added as the 32-bit values they are shown as: wrapping, never undefined.
    std::uint32_t sum = 0;
    for (int i = 0; i <= levels_.index(); ++i) {
        // Unsigned addition wraps where signed overflow would be undefined: 2147483647 + 1 comes
        // back from the cast below as -2147483648.
        sum += static_cast<std::uint32_t>(record_->levels[i].*field);
    }
    return static_cast<std::int32_t>(sum);
}

void CLevelPro::ShowCurrentLevel() {
    if (record_) exchange_.LoadAndShow();
}

}  // namespace vud
