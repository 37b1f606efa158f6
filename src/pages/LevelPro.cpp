#include "pages/LevelPro.h"

#include <QEvent>
#include <QGroupBox>
#include <algorithm>

#include "pages/SpinButton.h"
#include "sheets/SheetEvents.h"

namespace vud {

namespace {

using K = ControlKind;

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
    {1092, K::GroupBox, "Level 1/1", 7, 7, 208, 106},
    LevelLabel("Next Exp:", 20),
    {1003, K::Edit, nullptr, 82, 20, 53, 12},
    LevelLabel("Add HP:", 37),
    {1074, K::Edit, nullptr, 82, 37, 52, 12},
    Equals(37),
    {1005, K::ReadOnlyEdit, nullptr, 147, 37, 40, 12},
    LevelLabel("Add MP:", 54),
    {1075, K::Edit, nullptr, 82, 54, 52, 12},
    Equals(54),
    {1006, K::ReadOnlyEdit, nullptr, 147, 54, 40, 12},
    LevelLabel("Add Attack Point:", 72),
    {1061, K::Edit, nullptr, 82, 72, 52, 12},
    Equals(72),
    {1007, K::ReadOnlyEdit, nullptr, 147, 72, 40, 12},
    LevelLabel("Add Armor:", 89),
    {1126, K::Edit, nullptr, 82, 89, 52, 12},
    Equals(89),
    {1008, K::ReadOnlyEdit, nullptr, 147, 90, 40, 12},
    {1082, K::PushButton, "< &Back", 23, 117, 50, 11},
    {1083, K::PushButton, "Next >", 82, 117, 50, 11},
    ListLabel("Command Count:", 145),
    {1076, K::Edit, nullptr, 79, 145, 52, 12},
    ListLabel("Reserved:", 162),
    {1077, K::Edit, nullptr, 79, 162, 26, 12},
    {1015, K::Edit, nullptr, 105, 162, 26, 12},
    ListLabel("Button index:", 179),
    {1079, K::Edit, nullptr, 79, 179, 32, 12},
    {1084, K::Label, "00", 113, 181, 9, 8},
    {1044, K::Spin, nullptr, 123, 179, 9, 11},
    ListLabel("Sub Menu Count:", 214),
    {1080, K::Edit, nullptr, 79, 214, 52, 12},
    ListLabel("Reserved:", 231),
    {1078, K::Edit, nullptr, 79, 231, 26, 12},
    {1016, K::Edit, nullptr, 105, 231, 26, 12},
    ListLabel("Button index:", 247),
    {1081, K::Edit, nullptr, 79, 247, 32, 12},
    {1085, K::Label, "00", 113, 249, 9, 8},
    {1046, K::Spin, nullptr, 123, 247, 9, 11},
};

const PageTemplate kTemplate{133, "Level", 466, 294, "Times New Roman", 8, kControls};

// The spin range's upper end for a list count: positions stay within 1 .. the list's room.
int SpinUpper(std::int32_t count) {
    return std::clamp(count, 1, kMaxListEntries);
}

QString PositionLabel(int position) {
    return QStringLiteral("%1").arg(position, 2, 10, QLatin1Char('0'));
}

}  // namespace

const PageTemplate& LevelPageTemplate() {
    return kTemplate;
}

CLevelPro::CLevelPro(UserPrompts& prompts, QWidget* parent)
    : CPage(kTemplate, prompts, parent),
      group_(Control<QGroupBox>(IDC_LEVEL_GROUP)),
      commandSpin_(Control<CSpinButton>(IDC_COMMAND_SPIN)),
      subMenuSpin_(Control<CSpinButton>(IDC_SUBMENU_SPIN)) {
    exchange_.Int(IDC_COMMAND_COUNT, &commandCount_);
    exchange_.Int(IDC_COMMAND_ENTRY, &commandEntry_);
    exchange_.Int(IDC_COMMAND_RESERVED0, &commandReserved_[0]);
    exchange_.Int(IDC_COMMAND_RESERVED1, &commandReserved_[1]);
    exchange_.Int(IDC_SUBMENU_RESERVED0, &subMenuReserved_[0]);
    exchange_.Int(IDC_SUBMENU_RESERVED1, &subMenuReserved_[1]);
    exchange_.Int(IDC_SUBMENU_COUNT, &subMenuCount_);
    exchange_.Int(IDC_SUBMENU_ENTRY, &subMenuEntry_);
    exchange_.Text(IDC_COMMAND_POSITION, &commandLabel_);
    exchange_.Text(IDC_SUBMENU_POSITION, &subMenuLabel_);
    exchange_.Int(IDC_NEXT_EXP, &nextExp_);
    exchange_.Int(IDC_ADD_ARMOR, &addArmor_);
    exchange_.Int(IDC_ADD_ATTACK, &addAttackPoint_);
    exchange_.Int(IDC_ADD_HP, &addHp_);
    exchange_.Int(IDC_ADD_MP, &addMp_);
    exchange_.Int(IDC_TOTAL_ARMOR, &totalArmor_);
    exchange_.Int(IDC_TOTAL_ATTACK, &totalAttackPoint_);
    exchange_.Int(IDC_TOTAL_HP, &totalHp_);
    exchange_.Int(IDC_TOTAL_MP, &totalMp_);

    exchange_.OnClicked(IDC_BACK, Bound([this] { OnBack(); }));
    exchange_.OnClicked(IDC_NEXT, Bound([this] { OnNext(); }));
    exchange_.OnTextChanged(IDC_NEXT_EXP, Bound([this] {
                                exchange_.Read();
                                record_->levels[currentLevel_].nextExp = nextExp_;
                            }));
    exchange_.OnTextChanged(
        IDC_ADD_HP, Bound([this] { OnBonusChanged(&LevelRecord::addHp, addHp_, totalHp_); }));
    exchange_.OnTextChanged(
        IDC_ADD_MP, Bound([this] { OnBonusChanged(&LevelRecord::addMp, addMp_, totalMp_); }));
    exchange_.OnTextChanged(IDC_ADD_ATTACK, Bound([this] {
                                OnBonusChanged(&LevelRecord::addAttackPoint, addAttackPoint_,
                                               totalAttackPoint_);
                            }));
    exchange_.OnTextChanged(IDC_ADD_ARMOR, Bound([this] {
                                OnBonusChanged(&LevelRecord::addArmor, addArmor_, totalArmor_);
                            }));

    exchange_.OnTextChanged(IDC_COMMAND_COUNT, Bound([this] {
                                OnCountChanged(commandCount_, record_->commandCount, commandSpin_);
                            }));
    exchange_.OnTextChanged(IDC_SUBMENU_COUNT, Bound([this] {
                                OnCountChanged(subMenuCount_, record_->subMenuCount, subMenuSpin_);
                            }));
    auto storeInt = [this](int id, const std::int32_t& member, auto field) {
        exchange_.OnTextChanged(id, Bound([this, &member, field] {
                                    exchange_.Read();
                                    field(*record_) = member;
                                }));
    };
    storeInt(IDC_COMMAND_RESERVED0, commandReserved_[0],
             [](CharacterRecord& r) -> std::int32_t& { return r.commandReserved[0]; });
    storeInt(IDC_COMMAND_RESERVED1, commandReserved_[1],
             [](CharacterRecord& r) -> std::int32_t& { return r.commandReserved[1]; });
    storeInt(IDC_SUBMENU_RESERVED0, subMenuReserved_[0],
             [](CharacterRecord& r) -> std::int32_t& { return r.subMenuReserved[0]; });
    storeInt(IDC_SUBMENU_RESERVED1, subMenuReserved_[1],
             [](CharacterRecord& r) -> std::int32_t& { return r.subMenuReserved[1]; });
    storeInt(IDC_COMMAND_ENTRY, commandEntry_, [this](CharacterRecord& r) -> std::int32_t& {
        return r.commandButtonIndex[commandPosition_ - 1];
    });
    storeInt(IDC_SUBMENU_ENTRY, subMenuEntry_, [this](CharacterRecord& r) -> std::int32_t& {
        return r.subMenuButtonIndex[subMenuPosition_ - 1];
    });

    connect(commandSpin_, &CSpinButton::Scrolled, this, Bound([this] {
                OnSpin(commandSpin_, commandPosition_, commandLabel_, commandEntry_,
                       record_->commandButtonIndex);
            }));
    connect(subMenuSpin_, &CSpinButton::Scrolled, this, Bound([this] {
                OnSpin(subMenuSpin_, subMenuPosition_, subMenuLabel_, subMenuEntry_,
                       record_->subMenuButtonIndex);
            }));
}

void CLevelPro::Bind(CharacterRecord* record) {
    record_ = record;
    currentLevel_ = 0;
    commandPosition_ = 1;
    subMenuPosition_ = 1;
    commandSpin_->SetPos(1);
    subMenuSpin_->SetPos(1);
    commandSpin_->SetRange(1, SpinUpper(record->commandCount));
    subMenuSpin_->SetRange(1, SpinUpper(record->subMenuCount));
    commandLabel_ = PositionLabel(1);
    subMenuLabel_ = PositionLabel(1);
    ShowCurrentLevel();
}

std::int32_t CLevelPro::Total(std::int32_t LevelRecord::*field) const {
    // Added as the 32-bit values they are shown as: wrapping, never undefined.
    std::uint32_t sum = 0;
    for (int i = 0; i <= currentLevel_; ++i) {
        sum += static_cast<std::uint32_t>(record_->levels[i].*field);
    }
    return static_cast<std::int32_t>(sum);
}

void CLevelPro::ShowCurrentLevel() {
    if (!record_) return;
    const LevelRecord& level = record_->levels[currentLevel_];
    nextExp_ = level.nextExp;
    addHp_ = level.addHp;
    addMp_ = level.addMp;
    addAttackPoint_ = level.addAttackPoint;
    addArmor_ = level.addArmor;
    commandCount_ = record_->commandCount;
    commandEntry_ = record_->commandButtonIndex[commandPosition_ - 1];
    commandReserved_[0] = record_->commandReserved[0];
    commandReserved_[1] = record_->commandReserved[1];
    subMenuReserved_[0] = record_->subMenuReserved[0];
    subMenuReserved_[1] = record_->subMenuReserved[1];
    subMenuCount_ = record_->subMenuCount;
    subMenuEntry_ = record_->subMenuButtonIndex[subMenuPosition_ - 1];
    totalHp_ = Total(&LevelRecord::addHp);
    totalMp_ = Total(&LevelRecord::addMp);
    totalAttackPoint_ = Total(&LevelRecord::addAttackPoint);
    totalArmor_ = Total(&LevelRecord::addArmor);
    exchange_.Show();
}

void CLevelPro::UpdateCaption() {
    const int count = record_ ? record_->numberOfLevel : 1;
    group_->setTitle(QStringLiteral("Level %1/%2").arg(currentLevel_ + 1).arg(count));
}

void CLevelPro::OnBack() {
    currentLevel_ = std::max(currentLevel_ - 1, 0);
    UpdateCaption();
    ShowCurrentLevel();
}

void CLevelPro::OnNext() {
    int level = currentLevel_ + 1;
    if (level >= record_->numberOfLevel) level = record_->numberOfLevel - 1;
    // A count above the table's room (from a file) never takes the page beyond it.
    currentLevel_ = std::clamp(level, 0, kMaxLevels - 1);
    UpdateCaption();
    ShowCurrentLevel();
}

void CLevelPro::OnBonusChanged(std::int32_t LevelRecord::*field, const std::int32_t& member,
                               std::int32_t& total) {
    exchange_.Read();
    record_->levels[currentLevel_].*field = member;
    total = Total(field);
    exchange_.Show();
}

void CLevelPro::OnCountChanged(std::int32_t& member, std::int32_t& count, CSpinButton* spin) {
    exchange_.Read();
    // The lists have room for 1000 entries; the box keeps what was typed.
    member = std::clamp(member, 0, kMaxListEntries);
    count = member;
    spin->SetRange(1, SpinUpper(member));
}

void CLevelPro::OnSpin(CSpinButton* spin, int& position, QString& label, std::int32_t& entry,
                       const std::int32_t* list) {
    position = std::clamp(spin->Pos(), 1, kMaxListEntries);
    label = PositionLabel(position);
    entry = list[position - 1];
    exchange_.Show();
}

bool CLevelPro::event(QEvent* event) {
    if (event->type() == kSheetShownEvent) {
        if (record_) {
            UpdateCaption();
            exchange_.Show();
        }
        return true;
    }
    return CPage::event(event);
}

}  // namespace vud
