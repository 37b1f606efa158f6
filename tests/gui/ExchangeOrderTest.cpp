// Every page's exchange order, pinned pair by pair: a box that is not an integer stops the reading
// of the page there, so an edit of a box after it in the order is not stored, and an edit of a box
// before it is. One table over the neighbouring integer boxes of every page.
#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <memory>
#include <vector>

#include "GuiTestSupport.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"
#include "pages/AbilityPro.h"
#include "pages/ButtonPro.h"
#include "pages/CommonPro.h"
#include "pages/GradePro.h"
#include "pages/LevelPro.h"
#include "pages/MagicPro.h"
#include "pages/UpgradePro.h"

namespace vud::test {
namespace {

using A = CAbilityPro;
using B = CButtonPro;
using C = CCommonPro;
using G = CGradePro;
using L = CLevelPro;
using M = CMagicPro;
using U = CUpgradePro;

class ExchangeOrder : public ::testing::Test {
public:
    ExchangeOrder() {
        InitCharacterRecord(record);
        record.numberOfGrade = record.numberOfLevel = 2;
        record.commandCount = record.subMenuCount = 2;
        InitMenuTable(menu);
        menu.buttonCount = 2;
        InitMuaTable(mua);
    }

    // The integer boxes of a page in exchange order (counts, which apply when their editing
    // finishes, and texts left out).
    struct PageOrder {
        const char* page;
        std::function<std::unique_ptr<CPage>(ExchangeOrder&)> make;
        std::vector<int> boxes;
    };

    template <typename P, typename Block>
    static std::function<std::unique_ptr<CPage>(ExchangeOrder&)> Make(Block ExchangeOrder::*block) {
        return [block](ExchangeOrder& t) {
            auto page = std::make_unique<P>(t.prompts, nullptr);
            page->Bind(&(t.*block));
            return std::unique_ptr<CPage>(std::move(page));
        };
    }

    RecordingPrompts prompts;
    CharacterRecord record;
    MenuTable menu;
    MuaTable mua;
};

std::vector<int> CommonOrder() {
    std::vector<int> order = {C::IDC_POWER_GAGE, C::IDC_POWER_GAGE_DELTA};
    for (int i : {0, 1, 2, 9, 10, 11, 12, 13, 14, 15, 3, 4, 5, 6, 7, 8})
        order.push_back(C::kReservedIds[static_cast<std::size_t>(i)]);
    order.push_back(C::IDC_FARM_NUM);
    order.push_back(C::IDC_LOAD);
    return order;
}

TEST_F(ExchangeOrder, EveryNeighbouringPairOfEveryPage) {
    const PageOrder pages[] = {
        {"Common", Make<CCommonPro>(&ExchangeOrder::record), CommonOrder()},
        {"Grade",
         Make<CGradePro>(&ExchangeOrder::record),
         {G::IDC_CHAR_BIG_FACE,
          G::IDC_CHAR_SMALL_FACE,
          G::IDC_CAST_TIME,
          G::IDC_AI_TYPE,
          G::IDC_HIT_POINT,
          G::IDC_VISIBLE_POINT,
          G::IDC_ARMOR_CLASS0,
          G::IDC_DEFENCE_POINT,
          G::IDC_DEFENCE_TIME,
          G::IDC_MANA_POINT,
          G::IDC_MANA_RECHARGE,
          G::IDC_RESERVED,
          G::IDC_SPEED,
          G::IDC_MOVE_SPEED,
          G::IDC_DAMAGE_RECHARGE,
          G::IDC_CAST_GOLD,
          G::IDC_CAST_MANA,
          G::IDC_CAST_STEEL,
          G::IDC_CREATE_BASE_MANA_PERCENT,
          G::IDC_CHECK_GROUND_ATTACK_RANGE,
          G::IDC_FLY_ATTACK_POINT0,
          G::IDC_FLY_ATTACK_RANGE,
          G::IDC_GROUND_ATTACK_RANGE,
          G::IDC_GROUND_ATTACK_POINT0,
          G::IDC_FIRST_FLY_ATTACK_DELAY,
          G::IDC_FIRST_GROUND_ATTACK_DELAY,
          G::IDC_FLY_ATTACK_DELAY,
          G::IDC_GROUND_ATTACK_DELAY,
          G::IDC_ARMOR_CLASS1,
          G::IDC_ARMOR_CLASS2,
          G::IDC_ARMOR_CLASS3,
          G::IDC_FLY_ATTACK_POINT1,
          G::IDC_FLY_ATTACK_POINT2,
          G::IDC_FLY_ATTACK_POINT3,
          G::IDC_GROUND_ATTACK_POINT1,
          G::IDC_GROUND_ATTACK_POINT2,
          G::IDC_GROUND_ATTACK_POINT3}},
        // The level bonus boxes show the page again after every edit, which puts a bad text
        // back to its number: the order among them cannot be seen this way.
        {"Level",
         Make<CLevelPro>(&ExchangeOrder::record),
         {L::IDC_COMMAND_ENTRY, L::IDC_COMMAND_RESERVED0, L::IDC_COMMAND_RESERVED1,
          L::IDC_SUBMENU_RESERVED0, L::IDC_SUBMENU_RESERVED1, L::IDC_SUBMENU_ENTRY, L::IDC_NEXT_EXP,
          L::IDC_ADD_ARMOR}},
        {"Magic",
         Make<CMagicPro>(&ExchangeOrder::mua),
         {M::IDC_RESERVED1, M::IDC_RESERVED2, M::IDC_RESERVED3, M::IDC_RESERVED4, M::IDC_RESERVED5,
          M::IDC_MANA, M::IDC_MEMORIZE_DELAY}},
        {"Upgrade",
         Make<CUpgradePro>(&ExchangeOrder::mua),
         {U::IDC_CAST_STEEL, U::IDC_CAST_MANA, U::IDC_CAST_GOLD, U::IDC_UPGRADE_SPEED,
          U::IDC_RESERVED1, U::IDC_RESERVED2, U::IDC_RESERVED3, U::IDC_RESERVED4,
          U::IDC_RESERVED5}},
        {"Ability",
         Make<CAbilityPro>(&ExchangeOrder::mua),
         {A::IDC_MANA, A::IDC_RESERVED1, A::IDC_RESERVED2, A::IDC_RESERVED3, A::IDC_RESERVED4,
          A::IDC_RESERVED5, A::IDC_MEMORIZE_DELAY}},
        {"Button",
         Make<CButtonPro>(&ExchangeOrder::menu),
         {B::IDC_HEADER_RESERVED0,
          B::IDC_HEADER_RESERVED1,
          B::IDC_HEADER_RESERVED2,
          B::IDC_HEADER_RESERVED3,
          B::IDC_RESERVED0,
          B::IDC_RESERVED1,
          B::IDC_RESERVED2_0,
          B::IDC_RESERVED2_1,
          B::IDC_RESERVED2_2,
          B::IDC_STONE,
          B::IDC_TREE,
          B::IDC_COMMAND,
          B::IDC_IMAGE_INDEX,
          B::IDC_BUTTON_INDEX_ID,
          B::IDC_CONDITION1,
          B::IDC_CONDITION2,
          B::IDC_CONDITION3,
          B::IDC_CONDITION4,
          B::IDC_GOLD,
          B::IDC_MANA_POINT,
          B::IDC_OPERAND,
          B::IDC_RESERVED2_3,
          B::IDC_VALUE1,
          B::IDC_VALUE2,
          B::IDC_VALUE3,
          B::IDC_VALUE4,
          B::IDC_UPGRADE_COST,
          B::IDC_UPGRADE_DELAY_TIME}},
    };
    for (const PageOrder& p : pages) {
        SCOPED_TRACE(p.page);
        std::unique_ptr<CPage> page = p.make(*this);
        auto box = [&](int id) { return page->Control<QLineEdit>(id); };
        for (std::size_t k = 0; k + 1 < p.boxes.size(); ++k) {
            const int first = p.boxes[k], second = p.boxes[k + 1];
            SCOPED_TRACE(std::to_string(first) + " before " + std::to_string(second));
            const QString typed = QString::number(5000 + static_cast<int>(k));
            // The second box is read after the first: a bad first box keeps it from being stored.
            page->exchange().LoadAndShow();
            TypeOver(box(first), QStringLiteral("x"));
            TypeOver(box(second), typed);
            page->exchange().LoadAndShow();
            EXPECT_NE(box(second)->text(), typed);
            // The first is read before the second: a bad second box leaves it stored.
            TypeOver(box(second), QStringLiteral("x"));
            TypeOver(box(first), typed);
            page->exchange().LoadAndShow();
            EXPECT_EQ(box(first)->text(), typed);
        }
    }
}

// The Magic and Ability pages read their boxes before a style list's choice is stored: a bad box
// is pointed out then, and the choice is stored all the same.
TEST_F(ExchangeOrder, TheStyleListsReadTheBoxesFirst) {
    CMagicPro magic(prompts, nullptr);
    magic.Bind(&mua);
    CAbilityPro ability(prompts, nullptr);
    ability.Bind(&mua);
    const struct {
        CPage* page;
        int box, list;
        std::int32_t* stored;
    } cases[] = {
        {&magic, M::IDC_MANA, M::IDC_MAGIC_STYLE_A, &mua.magicEntries[0].magicStyleA},
        {&magic, M::IDC_RESERVED5, M::IDC_MAGIC_STYLE_B, &mua.magicEntries[0].magicStyleB},
        {&ability, A::IDC_MEMORIZE_DELAY, A::IDC_MAGIC_STYLE_A, &mua.abilityEntries[0].magicStyleA},
        {&ability, A::IDC_RESERVED1, A::IDC_MAGIC_STYLE_B, &mua.abilityEntries[0].magicStyleB},
    };
    for (const auto& c : cases) {
        TypeOver(c.page->Control<QLineEdit>(c.box), QStringLiteral("x"));
        prompts.messages.clear();
        Choose(c.page->Control<QComboBox>(c.list), 4);
        EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("정수를 입력하십시오.")}) << c.list;
        EXPECT_EQ(*c.stored, 4);
        c.page->exchange().LoadAndShow();
    }
}

}  // namespace
}  // namespace vud::test
