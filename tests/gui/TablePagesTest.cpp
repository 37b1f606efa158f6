// The Magic, Upgrade and Ability pages on a table of their own: binding, choosing an entry,
// typing into the boxes in the pages' exchange order with the integer prompt, the style lists,
// and the IDs no edit changes.
#include <QComboBox>
#include <QFontInfo>
#include <QLineEdit>
#include <cstring>
#include <memory>

#include "GuiTestSupport.h"
#include "core/GameNames.h"
#include "data/FileFormat.h"
#include "data/LeStream.h"
#include "data/MuaFile.h"
#include "pages/AbilityPro.h"
#include "pages/MagicPro.h"
#include "pages/UpgradePro.h"

namespace vud::test {
namespace {

using A = CAbilityPro;
using M = CMagicPro;
using U = CUpgradePro;

// Drives three table editing pages through their list and text boxes and compares what they show
// and store with the table they are bound to. The fixture marks a few entries with distinct
// values, and each test binds the pages, chooses an entry, types, and reads the table directly. A
// change in a text box makes the page read its boxes in a fixed order and stop at the first that
// holds no integer, which is why prompts are counted as carefully as values. An unbound page
// neither reads its boxes nor writes anything.
const QString kPrompt = QStringLiteral("정수를 입력하십시오.");

// The defaults already hold the ID of each entry, so a test can check the IDs without loading a
// file.
std::unique_ptr<MuaTable> DefaultTable() {
    auto table = std::make_unique<MuaTable>();
    InitMuaTable(*table);
    return table;
}

// Compares the whole entry, so a change in any field is noticed without naming the fields.
bool SameBytes(const MagicEntry& a, const MagicEntry& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

class TablePages : public ::testing::Test {
protected:
    TablePages()
        : table(DefaultTable()),
          magic(prompts, nullptr),
          upgrade(prompts, nullptr),
          ability(prompts, nullptr) {
        // Entry 0 and 1 of each table are recognisable.
        for (int i = 0; i < 2; ++i) {
            // Neighbouring entries differ by one: a Mana box showing 21 instead of 20 reveals that
            // entry 1 is displayed. The negative Reserved5 also covers the sign.
            table->magicEntries[i].memorizeDelay = 10 + i;
            table->magicEntries[i].mana = 20 + i;
            table->magicEntries[i].magicStyleB = MagicStyleUnit + i;
            table->magicEntries[i].reserved5 = -5 - i;
            table->upgradeEntries[i].castSteel = 100 + i;
            table->upgradeEntries[i].reserved1 = 7 + i;
            table->abilityEntries[i].mana = 30 + i;
            table->abilityEntries[i].magicStyleA = MagicStyleBuilding + i;
        }
    }
    // Kept out of the constructor because some tests change the table first and one never binds at
    // all.
    void BindAll() {
        magic.Bind(table.get());
        upgrade.Bind(table.get());
        ability.Bind(table.get());
    }
    static QLineEdit* Box(const CPage& page, int id) { return page.Control<QLineEdit>(id); }
    static QComboBox* List(const CPage& page, int id) { return page.Control<QComboBox>(id); }

    // Members are built in this order and destroyed in reverse, so the prompts and the table exist
    // before the pages that refer to them and outlive them.
    RecordingPrompts prompts;
    std::unique_ptr<MuaTable> table;
    CMagicPro magic;
    CUpgradePro upgrade;
    CAbilityPro ability;
};

TEST_F(TablePages, BindingSetsTheCountsAndShowsEntryZero) {
    BindAll();
    // Binding alone sets these counts; nothing has been chosen or typed yet.
    EXPECT_EQ(table->magicCount, 67);
    EXPECT_EQ(table->upgradeCount, 148);
    EXPECT_EQ(table->abilityCount, 18);
    EXPECT_EQ(table->objectTypeCount, 0) << "only the Object Type page sets its count";

    EXPECT_EQ(List(magic, M::IDC_MAGIC_ID)->count(), kMagicNameCount);
    EXPECT_EQ(List(magic, M::IDC_MAGIC_ID)->currentText(), QStringLiteral("ID_MAGIC_HASTE"));
    EXPECT_EQ(Box(magic, M::IDC_MEMORIZE_DELAY)->text(), QStringLiteral("10"));
    EXPECT_EQ(Box(magic, M::IDC_MANA)->text(), QStringLiteral("20"));
    // Style A was not marked in the magic entries, so this is the default, while the marked style
    // B reads "Unit".
    EXPECT_EQ(List(magic, M::IDC_MAGIC_STYLE_A)->currentText(), QStringLiteral("Position"));
    EXPECT_EQ(List(magic, M::IDC_MAGIC_STYLE_B)->currentText(), QStringLiteral("Unit"));
    EXPECT_EQ(Box(magic, M::IDC_RESERVED5)->text(), QStringLiteral("-5"));

    EXPECT_EQ(List(upgrade, U::IDC_UPGRADE_ID)->count(), kUpgradeNameCount);
    EXPECT_EQ(List(upgrade, U::IDC_UPGRADE_ID)->currentIndex(), 0);
    EXPECT_EQ(Box(upgrade, U::IDC_CAST_STEEL)->text(), QStringLiteral("100"));
    EXPECT_EQ(Box(upgrade, U::IDC_RESERVED1)->text(), QStringLiteral("7"));

    EXPECT_EQ(List(ability, A::IDC_ABILITY_ID)->count(), kAbilityNameCount);
    EXPECT_EQ(List(ability, A::IDC_ABILITY_ID)->currentIndex(), 0);
    EXPECT_EQ(Box(ability, A::IDC_MANA)->text(), QStringLiteral("30"));
    EXPECT_EQ(List(ability, A::IDC_MAGIC_STYLE_A)->currentText(), QStringLiteral("Building"));
    EXPECT_EQ(List(ability, A::IDC_MAGIC_STYLE_B)->count(), kMagicStyleCount);

    // Bound again (New): back to entry 0.
    test::Choose(List(magic, M::IDC_MAGIC_ID), 1);
    EXPECT_EQ(magic.current(), 1);
    // The same table again, with entry 1 chosen: binding must not treat it as nothing new. Mana
    // tells the entries apart, 21 for entry 1 and 20 for entry 0.
    magic.Bind(table.get());
    EXPECT_EQ(magic.current(), 0);
    EXPECT_EQ(List(magic, M::IDC_MAGIC_ID)->currentIndex(), 0);
    EXPECT_EQ(Box(magic, M::IDC_MANA)->text(), QStringLiteral("20"));
}

TEST_F(TablePages, TheTablePagesUseTheMappedSystemFont) {
    for (const CPage* page :
         {static_cast<const CPage*>(&magic), static_cast<const CPage*>(&upgrade),
          static_cast<const CPage*>(&ability)}) {
        // QFontInfo gives the font really in use after matching, whereas the font object itself
        // would only repeat the family asked for.
        EXPECT_EQ(QFontInfo(page->font()).family(), QStringLiteral("Liberation Sans"));
    }
}

TEST_F(TablePages, MagicEditsGoIntoTheChosenEntryAtOnce) {
    BindAll();
    // An entry the constructor left alone, so the values found in it later come from this test's
    // typing.
    test::Choose(List(magic, M::IDC_MAGIC_ID), 3);
    EXPECT_EQ(magic.current(), 3);
    TypeOver(Box(magic, M::IDC_MANA), QStringLiteral("25"));
    EXPECT_EQ(table->magicEntries[3].mana, 25);
    test::Choose(List(magic, M::IDC_MAGIC_STYLE_B), 7);
    // Guards the meaning of position 7, so that a reordered list fails here and not in the
    // comparison of stored values.
    ASSERT_EQ(List(magic, M::IDC_MAGIC_STYLE_B)->currentText(), QStringLiteral("Toggle"));
    EXPECT_EQ(table->magicEntries[3].magicStyleB, MagicStyleToggle);
    test::TypeNumber(Box(magic, M::IDC_RESERVED3), -9);
    EXPECT_EQ(table->magicEntries[3].reserved3, -9);

    // Away and back: the values typed are shown again.
    test::Choose(List(magic, M::IDC_MAGIC_ID), 0);
    EXPECT_EQ(Box(magic, M::IDC_MANA)->text(), QStringLiteral("20"));
    EXPECT_EQ(List(magic, M::IDC_MAGIC_STYLE_B)->currentText(), QStringLiteral("Unit"));
    test::Choose(List(magic, M::IDC_MAGIC_ID), 3);
    EXPECT_EQ(Box(magic, M::IDC_MANA)->text(), QStringLiteral("25"));
    EXPECT_EQ(Box(magic, M::IDC_RESERVED3)->text(), QStringLiteral("-9"));
    EXPECT_EQ(List(magic, M::IDC_MAGIC_STYLE_B)->currentText(), QStringLiteral("Toggle"));

    EXPECT_EQ(table->magicEntries[0].mana, 20) << "choosing an entry stores nothing";
    // A direct neighbour of the edited entry, to catch an index that is off by one.
    EXPECT_EQ(table->magicEntries[2].mana, 0);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(TablePages, AnEmptiedBoxPromptsAndKeepsItsField) {
    BindAll();
    magic.show();
    magic.activateWindow();
    // Keyboard focus can be checked only in the active window, which is why this test shows its
    // page and the others mostly don't.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&magic));
    QLineEdit* delay = Box(magic, M::IDC_MEMORIZE_DELAY);
    TypeOver(delay, QString());
    EXPECT_EQ(prompts.messages, QStringList{kPrompt});
    // The field keeps the last valid number instead of turning into 0.
    EXPECT_EQ(table->magicEntries[0].memorizeDelay, 10);
    EXPECT_TRUE(delay->hasFocus()) << "the focus goes back to the box";

    // "Memorize Delay:" is read last: the other boxes are still stored while it is empty.
    TypeOver(Box(magic, M::IDC_MANA), QStringLiteral("4"));
    EXPECT_EQ(table->magicEntries[0].mana, 4);
    EXPECT_EQ(prompts.messages.size(), 2) << "every change reads the empty box again";
    // Already the first digit makes the box valid, so neither 1 nor 15 causes another prompt.
    TypeOver(delay, QStringLiteral("15"));
    EXPECT_EQ(table->magicEntries[0].memorizeDelay, 15);
    EXPECT_EQ(prompts.messages.size(), 2);
}

TEST_F(TablePages, ABadBoxHoldsBackTheBoxesReadAfterIt) {
    BindAll();
    // The Magic page reads Reserved1 to Reserved5, then Mana, then Memorize Delay.
    TypeOver(Box(magic, M::IDC_RESERVED1), QStringLiteral("1x"));
    EXPECT_EQ(prompts.messages.size(), 1);
    EXPECT_EQ(table->magicEntries[0].reserved1, 1) << "as it was before the letter";
    TypeOver(Box(magic, M::IDC_MANA), QStringLiteral("7"));
    EXPECT_EQ(prompts.messages.size(), 2);
    // Reading stops at Reserved1, which comes before Mana, so the 7 stays in its box without
    // reaching the table.
    EXPECT_EQ(table->magicEntries[0].mana, 20) << "not stored while Reserved1 is bad";

    // A style list reads the boxes first (the prompt again) and stores its choice all the same.
    test::Choose(List(magic, M::IDC_MAGIC_STYLE_A), 5);
    EXPECT_EQ(prompts.messages.size(), 3);
    EXPECT_EQ(table->magicEntries[0].magicStyleA, MagicStyleVoidPosition);

    TypeOver(Box(magic, M::IDC_RESERVED1), QStringLiteral("1"));
    TypeOver(Box(magic, M::IDC_MANA), QStringLiteral("8"));
    EXPECT_EQ(table->magicEntries[0].reserved1, 1);
    EXPECT_EQ(table->magicEntries[0].mana, 8);
    // Replacing the bad text ends the prompts, and Mana is stored again as before.
    EXPECT_EQ(prompts.messages.size(), 3);
}

TEST_F(TablePages, AStyleOutsideTheListShowsNoSelectionAndStaysUntilOneIsChosen) {
    // Both ends are covered, a value above the last list position and one below the first. They
    // are set before binding, as values from a loaded table would be.
    table->magicEntries[0].magicStyleA = 12;
    table->abilityEntries[0].magicStyleB = -1;
    BindAll();
    EXPECT_EQ(List(magic, M::IDC_MAGIC_STYLE_A)->currentIndex(), -1);
    EXPECT_EQ(List(ability, A::IDC_MAGIC_STYLE_B)->currentIndex(), -1);
    // Typing in another box or choosing in the other list must not write the empty selection back;
    // -1 would then replace the 12.
    TypeOver(Box(magic, M::IDC_MANA), QStringLiteral("3"));
    test::Choose(List(magic, M::IDC_MAGIC_STYLE_B), 1);
    TypeOver(Box(ability, A::IDC_MANA), QStringLiteral("3"));
    EXPECT_EQ(table->magicEntries[0].magicStyleA, 12);
    EXPECT_EQ(table->abilityEntries[0].magicStyleB, -1);
    test::Choose(List(magic, M::IDC_MAGIC_STYLE_A), 9);
    EXPECT_EQ(table->magicEntries[0].magicStyleA, MagicStyleToggleAttack);
}

TEST_F(TablePages, AnUpgradeOfAMagicIdLeavesTheMagicTableAlone) {
    BindAll();
    const MagicEntry before = table->magicEntries[9];
    // Upgrade IDs equal their index while magic IDs start at 81, so upgrade 90 shares its ID and
    // name with magic entry 90 - 81 = 9.
    test::Choose(List(upgrade, U::IDC_UPGRADE_ID), 90);
    EXPECT_EQ(List(upgrade, U::IDC_UPGRADE_ID)->currentText(), QString::fromUtf8(kMagicNames[9]));
    TypeOver(Box(upgrade, U::IDC_CAST_GOLD), QStringLiteral("150"));
    EXPECT_EQ(table->upgradeEntries[90].castGold, 150);
    EXPECT_TRUE(SameBytes(table->magicEntries[9], before));
}

TEST_F(TablePages, UpgradeSpeedTakesBlanksAroundANumberButNoLetters) {
    BindAll();
    QLineEdit* speed = Box(upgrade, U::IDC_UPGRADE_SPEED);
    // The blank after the number is no error: 12 is stored and nothing is asked.
    TypeOver(speed, QStringLiteral("12 "));
    EXPECT_EQ(table->upgradeEntries[0].upgradeSpeed, 12);
    EXPECT_TRUE(prompts.messages.isEmpty());
    TypeOver(speed, QStringLiteral("12a"));
    EXPECT_EQ(prompts.messages.size(), 1) << "at the letter";
    // The field was rewritten with 12 just before the letter was typed, and the refused text
    // leaves it there.
    EXPECT_EQ(table->upgradeEntries[0].upgradeSpeed, 12);
}

TEST_F(TablePages, TheLastAbilityTakesUnitGroup) {
    BindAll();
    // Position 17 is the last of the 18 abilities, so this also checks the upper end of the index
    // range.
    test::Choose(List(ability, A::IDC_ABILITY_ID), 17);
    EXPECT_EQ(List(ability, A::IDC_ABILITY_ID)->currentText(), QStringLiteral("ID_ABILITY_BURROW"));
    test::Choose(List(ability, A::IDC_MAGIC_STYLE_A), 6);
    ASSERT_EQ(List(ability, A::IDC_MAGIC_STYLE_A)->currentText(), QStringLiteral("Unit Group"));
    EXPECT_EQ(table->abilityEntries[17].magicStyleA, MagicStyleUnitGroup);
    TypeOver(Box(ability, A::IDC_MEMORIZE_DELAY), QStringLiteral("30"));
    EXPECT_EQ(table->abilityEntries[17].memorizeDelay, 30);
}

TEST_F(TablePages, AbilitiesOfAnOlderFileShowTheDefaultsOfWhatItLacks) {
    // An older file: 28-byte ability entries without delay and styles.
    ByteWriter w;
    // The array is 32 bytes long and the text shorter; the rest is filled with zeros, and all 32
    // bytes are written.
    const char header[32] = "Qov magic properties file";
    w.bytes(header, sizeof header);
    w.i32(5);
    // The third count belongs to the abilities, and the other tables are empty. Header, number and
    // counts take 32 + 4 + 16 = 52 bytes, and 18 entries of 28 bytes bring the file to 556.
    for (std::int32_t count : {0, 0, 18, 0}) w.i32(count);
    for (int i = 0; i < 18; ++i) {
        // Seven numbers per entry: the ID, Mana and five reserved fields, with nothing for the
        // delay or the styles.
        w.i32(63 + i);
        w.i32(100 + i);  // mana
        for (int r = 0; r < 5; ++r) w.i32(-1);
    }
    // Wipes the constructor's marks, such as style "Building" in ability 0, so whatever is shown
    // for the missing fields can only be a default.
    InitMuaTable(*table);  // as at start-up
    ASSERT_TRUE(DecodeMuaFile(w.data(), *table, 5).clean());
    BindAll();
    // Goes through all entries, since Mana differs in each and would expose entries read with the
    // wrong size or start.
    for (int i = 0; i < 18; ++i) {
        test::Choose(List(ability, A::IDC_ABILITY_ID), i);
        EXPECT_EQ(Box(ability, A::IDC_MANA)->text(), QString::number(100 + i)) << i;
        EXPECT_EQ(Box(ability, A::IDC_MEMORIZE_DELAY)->text(), QStringLiteral("0")) << i;
        EXPECT_EQ(List(ability, A::IDC_MAGIC_STYLE_A)->currentText(), QStringLiteral("Position"));
        EXPECT_EQ(List(ability, A::IDC_MAGIC_STYLE_B)->currentText(), QStringLiteral("Position"));
    }
}

TEST_F(TablePages, NoEditChangesAnId) {
    BindAll();
    // One row per page: its entry list, its number boxes and its style lists. The upgrade page has
    // no styles, so its last list is empty.
    struct PageBoxes {
        CPage* page;
        int list;
        std::vector<int> boxes;
        std::vector<int> styles;
    };
    const PageBoxes pages[] = {
        {&magic,
         M::IDC_MAGIC_ID,
         {M::IDC_MEMORIZE_DELAY, M::IDC_MANA, M::IDC_RESERVED1, M::IDC_RESERVED2, M::IDC_RESERVED3,
          M::IDC_RESERVED4, M::IDC_RESERVED5},
         {M::IDC_MAGIC_STYLE_A, M::IDC_MAGIC_STYLE_B}},
        {&upgrade,
         U::IDC_UPGRADE_ID,
         {U::IDC_CAST_STEEL, U::IDC_CAST_GOLD, U::IDC_CAST_MANA, U::IDC_UPGRADE_SPEED,
          U::IDC_RESERVED1, U::IDC_RESERVED2, U::IDC_RESERVED3, U::IDC_RESERVED4, U::IDC_RESERVED5},
         {}},
        {&ability,
         A::IDC_ABILITY_ID,
         {A::IDC_MEMORIZE_DELAY, A::IDC_MANA, A::IDC_RESERVED1, A::IDC_RESERVED2, A::IDC_RESERVED3,
          A::IDC_RESERVED4, A::IDC_RESERVED5},
         {A::IDC_MAGIC_STYLE_A, A::IDC_MAGIC_STYLE_B}},
    };
    for (const PageBoxes& p : pages) {
        // The first entry, one in the middle and the last one, whose position depends on the
        // length of the page's list.
        for (int position : {0, 5, List(*p.page, p.list)->count() - 1}) {
            test::Choose(List(*p.page, p.list), position);
            for (int id : p.boxes) TypeOver(Box(*p.page, id), QStringLiteral("999"));
            for (int id : p.styles) test::Choose(List(*p.page, id), 8);
        }
    }
    // Shows that the typing really reached the last entries; without this, unchanged IDs would
    // prove little.
    EXPECT_EQ(table->magicEntries[66].mana, 999);
    EXPECT_EQ(table->upgradeEntries[147].reserved5, 999);
    EXPECT_EQ(table->abilityEntries[17].magicStyleB, MagicStyleButton);
    // The three ID ranges start at 81, 0 and 63: magic entry 66 must still hold 147, upgrade entry
    // 147 its own index and ability entry 17 the number 80. Unedited entries are checked too, in
    // case a write went astray.
    for (int i = 0; i < kMaxMagicEntries; ++i) EXPECT_EQ(table->magicEntries[i].magicId, i + 81);
    for (int i = 0; i < kMaxUpgradeEntries; ++i) EXPECT_EQ(table->upgradeEntries[i].upgradeId, i);
    for (int i = 0; i < kMaxAbilityEntries; ++i)
        EXPECT_EQ(table->abilityEntries[i].abilityId, i + 63);
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(TablePages, NothingIsWrittenWhileUnbound) {
    // Made to get a table of the right size; the fixture's marked table is then copied over it as
    // the state to compare with.
    const auto before = DefaultTable();
    *before = *table;
    // An empty box would bring up the prompt on a bound page, so the silence checked below means
    // the boxes were not read.
    TypeOver(Box(magic, M::IDC_MANA), QString());
    TypeOver(Box(upgrade, U::IDC_CAST_GOLD), QStringLiteral("5"));
    test::Choose(List(ability, A::IDC_MAGIC_STYLE_A), 3);
    test::Choose(List(magic, M::IDC_MAGIC_ID), 2);
    EXPECT_TRUE(prompts.messages.isEmpty()) << "no box is read while unbound";
    // Compares the complete table, including the counts, which binding would have set.
    EXPECT_EQ(std::memcmp(before.get(), table.get(), sizeof(MuaTable)), 0);
}

}  // namespace
}  // namespace vud::test
