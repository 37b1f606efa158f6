// The Common page on its own, bound to a record, with the unit switch recorded.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QWheelEvent>
#include <cstring>
#include <vector>

#include "GuiTestSupport.h"
#include "data/Cp949.h"
#include "pages/CommonPro.h"

namespace vud::test {
namespace {

// Drives one CCommonPro page without the main window: the fixture binds it to a record, the tests
// type, press keys and turn the wheel on its controls, then compare the record's fields with what
// was entered. Messages the page shows land in the prompts object and unit switches in this
// switcher, so a test can also tell that neither happened. A control writes its field as soon as
// it changes, while the way back, from record to controls, takes another Bind, so tests that set a
// field by hand bind again.
class RecordingSwitcher : public UnitSwitcher {
public:
    void SwitchUnit(std::int32_t index) override { switches.push_back(index); }
    std::vector<std::int32_t> switches;
};

class CommonPage : public ::testing::Test {
protected:
    CommonPage() : page(prompts, nullptr) {
        InitCharacterRecord(record);
        // A value of its own, so that the box showing 250 and the field keeping 250 after bad
        // input can be told from a default.
        record.powerGage = 250;
        page.Bind(&record);
        page.SetMainWindow(&switcher);
    }
    QLineEdit* Edit(int id) { return page.Control<QLineEdit>(id); }
    QComboBox* List(int id) { return page.Control<QComboBox>(id); }

    // The page is handed the prompts, the switcher and the record, so it is declared last: it is
    // built after them and destroyed before them.
    RecordingPrompts prompts;
    RecordingSwitcher switcher;
    CharacterRecord record;
    CCommonPro page;
};

TEST_F(CommonPage, BindShowsTheRecord) {
    EXPECT_EQ(List(CCommonPro::IDC_CHARACTER_ID)->currentText(),
              QStringLiteral("ID_HUMAN_PEASANT"));
    EXPECT_EQ(List(CCommonPro::IDC_CHARACTER_ID)->count(), 112);
    EXPECT_EQ(Edit(CCommonPro::IDC_CHARACTER_NAME)->text(), QStringLiteral("PEASANT"));
    EXPECT_EQ(Edit(CCommonPro::IDC_POWER_GAGE)->text(), QStringLiteral("250"));
    EXPECT_EQ(List(CCommonPro::IDC_NATION)->currentText(), QStringLiteral("Human"));
    EXPECT_EQ(List(CCommonPro::IDC_USE_MANA_FLAG)->currentText(), QStringLiteral("FALSE"));
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(CommonPage, TypingIntoABoxWritesItsFieldAtOnce) {
    struct Case {
        int id;
        // A member pointer cannot name one element of the reserved array, so those boxes carry an
        // index instead and leave this null.
        std::int32_t CharacterRecord::*field;
        int reservedIndex;  // -1: not a reserved box
    };
    std::vector<Case> cases = {
        {CCommonPro::IDC_POWER_GAGE, &CharacterRecord::powerGage, -1},
        {CCommonPro::IDC_POWER_GAGE_DELTA, &CharacterRecord::powerGageDelta, -1},
        {CCommonPro::IDC_FARM_NUM, &CharacterRecord::farmNum, -1},
        {CCommonPro::IDC_LOAD, &CharacterRecord::load, -1},
    };
    for (int i = 0; i < 16; ++i) cases.push_back({CCommonPro::kReservedIds[i], nullptr, i});

    // The number rises with each box, so a handler that wrote a neighbour's field would be
    // noticed: the power gage gets 101, reserved[0] gets 105 and reserved[15] gets 120.
    std::int32_t value = 101;
    for (const Case& c : cases) {
        TypeOver(Edit(c.id), QString::number(value));
        const std::int32_t stored =
            c.reservedIndex >= 0 ? record.reserved[c.reservedIndex] : record.*c.field;
        EXPECT_EQ(stored, value) << "box " << c.id;
        ++value;
    }
    EXPECT_TRUE(prompts.messages.isEmpty());
}

TEST_F(CommonPage, AClearedBoxShowsTheIntegerPromptAndKeepsTheField) {
    TypeOver(Edit(CCommonPro::IDC_POWER_GAGE), QString());
    EXPECT_EQ(prompts.messages, QStringList{QStringLiteral("정수를 입력하십시오.")});
    EXPECT_EQ(record.powerGage, 250);

    // While the bad text stays, every later box's handler stops there too.
    TypeOver(Edit(CCommonPro::IDC_LOAD), QStringLiteral("9"));
    EXPECT_EQ(prompts.messages.size(), 2);
    // 1 is the value the record started with, so the 9 was not stored although it is a valid
    // number.
    EXPECT_EQ(record.load, 1);
}

TEST_F(CommonPage, CountsAreStoredWithinOneToThirtyWhileTheBoxKeepsTheText) {
    struct Case {
        const char* typed;
        std::int32_t stored;
    };
    for (int id : {CCommonPro::IDC_NUMBER_OF_GRADE, CCommonPro::IDC_NUMBER_OF_LEVEL}) {
        // Typing 45 stores 30 but leaves 45 in the box: the limit applies to the field, and the
        // text is not rewritten under the user's hands.
        for (const Case& c : {Case{"0", 1}, Case{"12", 12}, Case{"45", 30}, Case{"30", 30}}) {
            TypeCount(Edit(id), QString::fromUtf8(c.typed));
            const std::int32_t stored =
                id == CCommonPro::IDC_NUMBER_OF_GRADE ? record.numberOfGrade : record.numberOfLevel;
            EXPECT_EQ(stored, c.stored) << id << " typed " << c.typed;
            EXPECT_EQ(Edit(id)->text(), QString::fromUtf8(c.typed));
        }
    }
    // The field holds 30 from the loop above, so the 1 expected below comes from this -3 being
    // raised to the lower limit.
    test::TypeCountNumber(Edit(CCommonPro::IDC_NUMBER_OF_GRADE), -3);
    EXPECT_EQ(Edit(CCommonPro::IDC_NUMBER_OF_GRADE)->text(), QStringLiteral("-3"));
    EXPECT_EQ(record.numberOfGrade, 1);
    // Binding again replaces the typed -3 with the stored 1.
    page.Bind(&record);
    EXPECT_EQ(Edit(CCommonPro::IDC_NUMBER_OF_GRADE)->text(), QStringLiteral("1"));
}

TEST_F(CommonPage, TheThreeNameBoxesWriteTheirFieldsInCp949) {
    struct Case {
        int id;
        char* field;
    };
    for (const Case& c : {Case{CCommonPro::IDC_CHARACTER_NAME, record.characterName},
                          Case{CCommonPro::IDC_HAN_NAME, record.charHanName},
                          Case{CCommonPro::IDC_KAN_NAME, record.charKanName}}) {
        QLineEdit* box = Edit(c.id);
        // Selected first, so the committed text replaces the bound name instead of joining it.
        box->selectAll();
        test::CommitText(box, QStringLiteral("농부"));
        EXPECT_STREQ(c.field, "\xb3\xf3\xba\xce") << c.id;  // 농부 in CP949
        // Four bytes are already stored, and 29 digits make 33, two more than the field can hold.
        QTest::keyClicks(box, QStringLiteral("12345678901234567890123456789"));
        EXPECT_EQ(std::strlen(c.field), 31u) << "the field holds 31 bytes and its terminator";
    }
    // Three bytes: the two of the syllable and the terminator, without which the old name's tail
    // would still be read.
    std::memcpy(record.charHanName, "\xc7\xd1", 3);  // 한
    page.Bind(&record);
    EXPECT_EQ(Edit(CCommonPro::IDC_HAN_NAME)->text(), QStringLiteral("한"));
}

TEST_F(CommonPage, ListSelectionsAreStored) {
    struct Case {
        int id;
        std::int32_t CharacterRecord::*field;
    };
    for (const Case& c :
         {Case{CCommonPro::IDC_NATION, &CharacterRecord::nation},
          Case{CCommonPro::IDC_OBJECT_STYLE, &CharacterRecord::objectStyle},
          Case{CCommonPro::IDC_OBJECT_STYLE_LAYER, &CharacterRecord::objectStyleLayer},
          Case{CCommonPro::IDC_ATTACK_STYLE, &CharacterRecord::attackStyle},
          Case{CCommonPro::IDC_USE_MANA_FLAG, &CharacterRecord::useManaFlag}}) {
        // One step down takes a list from entry 0 to entry 1, and the entry's position is the
        // stored value.
        QTest::keyClick(List(c.id), Qt::Key_Down);
        EXPECT_EQ(record.*c.field, 1) << c.id;
    }
    // These lists change fields of the same unit, so no switch may be asked for.
    EXPECT_TRUE(switcher.switches.empty());
}

TEST_F(CommonPage, AnUnknownNationLeavesTheListEmptyAndTheValueAlone) {
    record.nation = 7;
    page.Bind(&record);
    EXPECT_EQ(List(CCommonPro::IDC_NATION)->currentIndex(), -1);
    // An edit elsewhere on the page must not write the list's -1 over the 7.
    TypeOver(Edit(CCommonPro::IDC_POWER_GAGE), QStringLiteral("3"));
    EXPECT_EQ(record.nation, 7);
}

TEST_F(CommonPage, ChoosingACharacterIdStoresItAndSwitchesUnits) {
    QTest::keyClick(List(CCommonPro::IDC_CHARACTER_ID), Qt::Key_Down);
    EXPECT_EQ(switcher.switches, std::vector<std::int32_t>{1});
    // The switcher merely records the call, so it is the page that stored the ID.
    EXPECT_EQ(record.characterId, 1);
}

TEST_F(CommonPage, TheWheelOverThePageStepsThroughTheIds) {
    QLineEdit* box = Edit(CCommonPro::IDC_LOAD);
    // The event goes to an edit box, which has no use for it, and one notch of 120 moves the ID
    // list by one entry.
    test::Wheel(box, -120);  // toward the user
    EXPECT_EQ(List(CCommonPro::IDC_CHARACTER_ID)->currentIndex(), 1);
    test::Wheel(box, 120);
    EXPECT_EQ(List(CCommonPro::IDC_CHARACTER_ID)->currentIndex(), 0);
    EXPECT_EQ(switcher.switches, (std::vector<std::int32_t>{1, 0}));

    // A list without the focus does not take the wheel: it goes on to the page.
    test::Wheel(List(CCommonPro::IDC_NATION), -120);
    EXPECT_EQ(List(CCommonPro::IDC_NATION)->currentIndex(), 0);
    EXPECT_EQ(List(CCommonPro::IDC_CHARACTER_ID)->currentIndex(), 1);
}

TEST_F(CommonPage, TheWheelAtEitherEndKeepsTheSelection) {
    test::Wheel(&page, 120);  // away from the user on position 0
    EXPECT_EQ(List(CCommonPro::IDC_CHARACTER_ID)->currentIndex(), 0);

    // The last of the 112 positions, where a step toward the user has nowhere to go.
    record.characterId = 111;
    page.Bind(&record);
    test::Wheel(&page, -120);
    EXPECT_EQ(List(CCommonPro::IDC_CHARACTER_ID)->currentIndex(), 111);
    // The handler still runs; the switch finds the unit unchanged.
    EXPECT_EQ(switcher.switches, (std::vector<std::int32_t>{0, 111}));
}

}  // namespace
}  // namespace vud::test
