#pragma once
// The Level page: the level table one level at a time with running totals of the bonuses, and
// the command and sub-menu lists one entry at a time.

#include <cstdint>

#include <QString>

#include "data/CharacterRecord.h"
#include "pages/Page.h"

class QGroupBox;

namespace vud {

class CSpinButton;

const PageTemplate& LevelPageTemplate();

class CLevelPro : public CPage {
public:
    enum ControlIds {
        IDC_LEVEL_GROUP = 1092,
        IDC_NEXT_EXP = 1003,
        IDC_ADD_HP = 1074,
        IDC_TOTAL_HP = 1005,
        IDC_ADD_MP = 1075,
        IDC_TOTAL_MP = 1006,
        IDC_ADD_ATTACK = 1061,
        IDC_TOTAL_ATTACK = 1007,
        IDC_ADD_ARMOR = 1126,
        IDC_TOTAL_ARMOR = 1008,
        IDC_BACK = 1082,
        IDC_NEXT = 1083,
        IDC_COMMAND_COUNT = 1076,
        IDC_COMMAND_RESERVED0 = 1077,
        IDC_COMMAND_RESERVED1 = 1015,
        IDC_COMMAND_ENTRY = 1079,
        IDC_COMMAND_POSITION = 1084,
        IDC_COMMAND_SPIN = 1044,
        IDC_SUBMENU_COUNT = 1080,
        IDC_SUBMENU_RESERVED0 = 1078,
        IDC_SUBMENU_RESERVED1 = 1016,
        IDC_SUBMENU_ENTRY = 1081,
        IDC_SUBMENU_POSITION = 1085,
        IDC_SUBMENU_SPIN = 1046,
    };

    CLevelPro(UserPrompts& prompts, QWidget* parent);

    void Bind(CharacterRecord* record);
    void ShowCurrentLevel();

    int currentLevel() const { return currentLevel_; }
    int commandPosition() const { return commandPosition_; }
    int subMenuPosition() const { return subMenuPosition_; }

protected:
    bool event(QEvent* event) override;

private:
    template <typename F>
    auto Bound(F handler) {
        return [this, handler] {
            if (record_) handler();
        };
    }
    void UpdateCaption();
    void OnBack();
    void OnNext();
    void OnBonusChanged(std::int32_t LevelRecord::*field, const std::int32_t& member,
                        std::int32_t& total);
    std::int32_t Total(std::int32_t LevelRecord::*field) const;
    void OnCountChanged(std::int32_t& member, std::int32_t& count, CSpinButton* spin);
    void OnSpin(CSpinButton* spin, int& position, QString& label, std::int32_t& entry,
                const std::int32_t* list);

    QGroupBox* group_;
    CSpinButton* commandSpin_;
    CSpinButton* subMenuSpin_;

    std::int32_t commandCount_ = 1;
    std::int32_t commandEntry_ = 0;
    std::int32_t commandReserved_[2] = {};
    std::int32_t subMenuReserved_[2] = {};
    std::int32_t subMenuCount_ = 1;
    std::int32_t subMenuEntry_ = 0;
    QString commandLabel_ = QStringLiteral("00");
    QString subMenuLabel_ = QStringLiteral("00");
    std::int32_t nextExp_ = 0;
    std::int32_t addHp_ = 0;
    std::int32_t addMp_ = 0;
    std::int32_t addAttackPoint_ = 0;
    std::int32_t addArmor_ = 0;
    std::int32_t totalHp_ = 0;
    std::int32_t totalMp_ = 0;
    std::int32_t totalAttackPoint_ = 0;
    std::int32_t totalArmor_ = 0;

    CharacterRecord* record_ = nullptr;
    int currentLevel_ = 0;     // 0-based, always a level the record has room for
    int commandPosition_ = 1;  // 1-based, always within 1 .. 1000
    int subMenuPosition_ = 1;  // 1-based, always within 1 .. 1000
};

}  // namespace vud
