// The three-way merge of the unit record and the two tables, leaf by leaf.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "core/RecordMerge.h"
#include "data/Cp949.h"
#include "data/FileFormat.h"

namespace vud::test {
namespace {

using Lines = std::vector<std::string>;

// A change made in place to a block. An empty one stands for no change where the code tests for
// it, as Version does for its second edit.
template <typename Block>
using Edit = std::function<void(Block&)>;

// One merge to check. Both sides start from the same BASE, and the edits for the expected results
// start from BASE too, not from OURS, so they must repeat the changes of OURS that stay.
template <typename Block>
struct MergeCase {
    const char* why;
    Edit<Block> ours, theirs;
    Edit<Block> merged;  // the merge, as edits of BASE
    // RunCases compares both lists as vectors, so the order counts as well as the content.
    Lines conflicts;     // "PATH: base B, ours O, theirs T (note)"
    Lines fromTheirs;    // paths
    // The merge with THEIRS taken at every conflict; none: the merge itself.
    Edit<Block> theirsTaken = nullptr;
};

// A version of the block as its file gives it back: BASE's edits, then the version's, written
// in the newest layout and read again (so entries beyond a count hold the defaults).
template <typename Block>
std::unique_ptr<Block> Version(const RecordFormat<Block>& format, const Edit<Block>& start,
                               const Edit<Block>& edit) {
    auto block = std::make_unique<Block>();
    // The defaults come first, so an edit sets only what matters to its case and the rest is the
    // same in each version.
    format.Reset(*block);
    start(*block);
    if (edit) edit(*block);
    const auto bytes = format.Write(*block);
    auto read = std::make_unique<Block>();
    // The second block gets the defaults before reading too: entries the file does not hold keep
    // them, and do not differ by chance between two versions.
    format.Reset(*read);
    // A report that is not clean means the case's own edits made a block that does not come back
    // whole, so its merge result would prove little.
    EXPECT_TRUE(format.Read(bytes, *read).report.clean());
    return read;
}

// The leaves where two blocks differ as their files give them back.
template <typename Block>
Lines FileDifferences(const RecordFormat<Block>& format, const Block& a, const Block& b) {
    // The whole block is copied in as the start edit and sent through a file. That drops what lies
    // beyond a count: with numberOfGrade at 1, leftovers in grades[1] are no difference.
    const auto fileA = Version<Block>(
        format, [&](Block& x) { x = a; }, nullptr);
    const auto fileB = Version<Block>(
        format, [&](Block& x) { x = b; }, nullptr);
    const auto* bytesA = reinterpret_cast<const char*>(fileA.get());
    const auto* bytesB = reinterpret_cast<const char*>(fileB.get());
    Lines paths;
    for (const MergeLeaf& leaf : BlockLeaves<Block>()) {
        // The bytes are compared, not the values, so in a text field the bytes after the
        // terminator count too. SetText clears the field for this reason.
        if (std::memcmp(bytesA + leaf.offset, bytesB + leaf.offset, leaf.size) != 0)
            paths.push_back(leaf.path);
    }
    return paths;
}

// Gives the form in which the cases write a conflict, for example "commandCount: base 3, ours 4,
// theirs 5"; the brackets appear only when there is a note.
std::string Line(const MergeLeaf& leaf) {
    return leaf.path + ": base " + leaf.base + ", ours " + leaf.ours + ", theirs " + leaf.theirs +
           (leaf.note.empty() ? "" : " (" + leaf.note + ")");
}

// Block cannot be deduced from a plain function or an array of cases, so callers name it, as in
// RunCases<R>.
template <typename Block>
void RunCases(const RecordFormat<Block>& format, const Edit<Block>& start,
              std::span<const MergeCase<Block>> cases) {
    const auto base = Version<Block>(format, start, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Both sides are built from start again, not from the block of BASE, so they share its
        // values but no memory with it.
        const auto ours = Version(format, start, c.ours);
        const auto theirs = Version(format, start, c.theirs);
        MergeResult<Block> result = MergeRecords(*base, *ours, *theirs);
        // Without a merged block nothing below can run, so this ends the remaining cases as well,
        // not just this one.
        ASSERT_TRUE(result.merged);
        // The merge is checked before any conflict is settled: at this point it must hold the
        // value of OURS at each conflict.
        EXPECT_EQ(FileDifferences(format, *result.merged, *Version(format, start, c.merged)),
                  Lines{});
        Lines conflicts, fromTheirs;
        for (const MergeLeaf& leaf : result.conflicts) conflicts.push_back(Line(leaf));
        for (const MergeLeaf& leaf : result.fromTheirs) fromTheirs.push_back(leaf.path);
        EXPECT_EQ(conflicts, c.conflicts);
        EXPECT_EQ(fromTheirs, c.fromTheirs);

        // This changes the merged block in place, so it has to come after the checks above. One
        // call may move more than its own leaf: taking commandCount from THEIRS must bring the
        // entries that belong to it.
        for (const MergeLeaf& leaf : result.conflicts) TakeTheirs(*result.merged, *theirs, leaf);
        // A case without theirsTaken expects the plain merge again, which fits the cases that have
        // no conflict to settle.
        EXPECT_EQ(
            FileDifferences(format, *result.merged,
                            *Version(format, start, c.theirsTaken ? c.theirsTaken : c.merged)),
            Lines{})
            << "THEIRS taken at every conflict";
    }
}

template <std::size_t N>
void SetText(char (&field)[N], const char* utf8) {
    // A shorter text over a longer one would otherwise risk leaving old bytes behind its
    // terminator, such as the end of "Attack" after "Hit", and these would show up as a
    // difference.
    std::fill(field, field + N, '\0');
    ASSERT_TRUE(SetFieldFromUtf8(field, utf8)) << utf8;
}

// BASE: three grades, two levels, three commands and one sub-menu entry.
void UnitBase(CharacterRecord& r) {
    // The name is not set here: the "PEASANT" that a conflict below gives as its base is the
    // default from Reset.
    r.numberOfGrade = 3;
    r.numberOfLevel = 2;
    for (int g = 0; g < 3; ++g) {
        r.grades[g].hitPoint = 260;
        SetText(r.grades[g].imageFile, "peasant.spr");
    }
    r.levels[0].nextExp = 100;
    r.levels[1].nextExp = 200;
    r.commandCount = 3;
    // The entries are 10, 11 and 12, so a case that changes or appends one can be told from its
    // neighbours by value.
    for (int i = 0; i < 3; ++i) r.commandButtonIndex[i] = 10 + i;
    r.subMenuButtonIndex[0] = 50;
}

TEST(RecordMerge, UnitFieldsListsAndCounts) {
    using R = CharacterRecord;
    // Each case reads: the reason, the edits of OURS, of THEIRS and of the expected merge, the
    // conflicts, the paths taken from THEIRS and, where there are conflicts, the result with
    // THEIRS taken.
    const MergeCase<R> cases[] = {
        {"changed on theirs only: theirs' value",
         [](R&) {},
         [](R& r) { r.grades[1].hitPoint = 310; },
         [](R& r) { r.grades[1].hitPoint = 310; },
         {},
         {"grades[1].hitPoint"}},
        {"changed on ours only: ours' value",
         [](R& r) { r.nation = 3; },
         [](R&) {},
         [](R& r) { r.nation = 3; },
         {},
         {}},
        {"changed on both sides to the same value",
         [](R& r) {
             // OURS already holds the value, so the field is neither a conflict nor listed as
             // taken from THEIRS.
             r.grades[1].hitPoint = 300;
             r.nation = 1;
         },
         [](R& r) {
             r.grades[1].hitPoint = 300;
             r.nation = 1;
         },
         [](R& r) {
             r.grades[1].hitPoint = 300;
             r.nation = 1;
         },
         {},
         {}},
        {"changed on both sides to different values: ours kept, beside theirs' other field",
         [](R& r) { r.grades[1].hitPoint = 300; },
         [](R& r) {
             // The decision is made field by field, not grade by grade: hitPoint went from 260 to
             // 300 and 310 and is a conflict, while moveSpeed in the same grade changed on one
             // side only and is taken.
             r.grades[1].hitPoint = 310;
             r.grades[1].moveSpeed = 7;
         },
         [](R& r) {
             r.grades[1].hitPoint = 300;
             r.grades[1].moveSpeed = 7;
         },
         {"grades[1].hitPoint: base 260, ours 300, theirs 310"},
         {"grades[1].moveSpeed"},
         [](R& r) {
             r.grades[1].hitPoint = 310;
             r.grades[1].moveSpeed = 7;
         }},
        {"array elements one by one",
         [](R& r) {
             r.grades[0].speed[3] = 5;
             r.grades[0].groundAttackPoint[0] = 9;
             r.reserved[2] = 1;
         },
         [](R& r) {
             // These are neighbours of the elements OURS changes, so an array merged as one value
             // would give conflicts here. The paths expected below are not in the order of these
             // edits: reserved[3] comes first.
             r.grades[0].speed[4] = 6;
             r.grades[0].groundAttackPoint[1] = 8;
             r.reserved[3] = 2;
         },
         [](R& r) {
             r.grades[0].speed[3] = 5;
             r.grades[0].groundAttackPoint[0] = 9;
             r.reserved[2] = 1;
             r.grades[0].speed[4] = 6;
             r.grades[0].groundAttackPoint[1] = 8;
             r.reserved[3] = 2;
         },
         {},
         {"reserved[3]", "grades[0].groundAttackPoint[1]", "grades[0].speed[4]"}},
        {"texts: different fields merge, one field changed on both sides is a conflict",
         [](R& r) {
             SetText(r.characterName, "PEASANTS");
             SetText(r.grades[2].gradeTitle, "Farmer");
         },
         [](R& r) {
             // A text is one value: "PEASANTS" and "PLEASANT" are not merged letter by letter,
             // whereas charHanName, untouched by OURS, is taken.
             SetText(r.characterName, "PLEASANT");
             SetText(r.charHanName, "농부");
         },
         [](R& r) {
             SetText(r.characterName, "PEASANTS");
             SetText(r.grades[2].gradeTitle, "Farmer");
             SetText(r.charHanName, "농부");
         },
         {"characterName: base \"PEASANT\", ours \"PEASANTS\", theirs \"PLEASANT\""},
         {"charHanName"},
         [](R& r) {
             SetText(r.characterName, "PLEASANT");
             SetText(r.grades[2].gradeTitle, "Farmer");
             SetText(r.charHanName, "농부");
         }},
        {"a grade added on theirs with its count, other fields changed on ours",
         [](R& r) {
             r.nation = 1;
             r.grades[0].hitPoint = 270;
         },
         [](R& r) {
             // The count goes from 3 to 4 and the new grade is grades[3]. Only its leaves that
             // differ from the defaults are reported, here imageFile and hitPoint beside the
             // count.
             r.numberOfGrade = 4;
             SetText(r.grades[3].imageFile, "knight.spr");
             r.grades[3].hitPoint = 500;
         },
         [](R& r) {
             r.nation = 1;
             r.grades[0].hitPoint = 270;
             r.numberOfGrade = 4;
             SetText(r.grades[3].imageFile, "knight.spr");
             r.grades[3].hitPoint = 500;
         },
         {},
         {"numberOfGrade", "grades[3].imageFile", "grades[3].hitPoint"}},
        {"a level removed on ours with its count, another level changed on theirs",
         [](R& r) { r.numberOfLevel = 1; },
         [](R& r) { r.levels[0].addHp = 5; },
         [](R& r) {
             // THEIRS changes levels[0], which stays, so the removal of levels[1] goes through
             // without a question.
             r.numberOfLevel = 1;
             r.levels[0].addHp = 5;
         },
         {},
         {"levels[0].addHp"}},
        {"list entries one by one, and one appended with its count",
         [](R& r) {
             r.commandButtonIndex[0] = 20;
             r.subMenuButtonIndex[0] = 51;
         },
         [](R& r) {
             // Entry 2 goes from 12 to 22 and entry 3 is new, so the count has to come along or
             // the appended 23 would lie beyond it and be lost in the file.
             r.commandButtonIndex[2] = 22;
             r.commandCount = 4;
             r.commandButtonIndex[3] = 23;
         },
         [](R& r) {
             r.commandButtonIndex[0] = 20;
             r.subMenuButtonIndex[0] = 51;
             r.commandButtonIndex[2] = 22;
             r.commandCount = 4;
             r.commandButtonIndex[3] = 23;
         },
         {},
         {"commandCount", "commandButtonIndex[2]", "commandButtonIndex[3]"}},
        {"both sides append a different entry at one place",
         [](R& r) {
             // Both sides raise the count to 4, so the count itself is agreed. Entry 3 lies beyond
             // the 3 entries of BASE, which is why its base value is shown as (none).
             r.commandCount = 4;
             r.commandButtonIndex[3] = 30;
         },
         [](R& r) {
             r.commandCount = 4;
             r.commandButtonIndex[3] = 31;
         },
         [](R& r) {
             r.commandCount = 4;
             r.commandButtonIndex[3] = 30;
         },
         {"commandButtonIndex[3]: base (none), ours 30, theirs 31"},
         {},
         [](R& r) {
             r.commandCount = 4;
             r.commandButtonIndex[3] = 31;
         }},
        {"both sides change a count differently: ours kept with its entries, theirs' whole when "
         "taken",
         [](R& r) {
             r.commandCount = 4;
             r.commandButtonIndex[3] = 30;
         },
         [](R& r) {
             // Only the count is reported, although entry 4 exists on one side alone: entries
             // follow the count they belong to.
             r.commandCount = 5;
             r.commandButtonIndex[3] = 30;
             r.commandButtonIndex[4] = 40;
         },
         [](R& r) {
             r.commandCount = 4;
             r.commandButtonIndex[3] = 30;
         },
         {"commandCount: base 3, ours 4, theirs 5"},
         {},
         [](R& r) {
             // Settling the one conflict on commandCount must bring entry 4 with its 40 too, not a
             // fifth entry holding a default.
             r.commandCount = 5;
             r.commandButtonIndex[3] = 30;
             r.commandButtonIndex[4] = 40;
         }},
        {"theirs removes a grade that ours changes",
         [](R& r) { r.grades[2].hitPoint = 999; },
         [](R& r) {
             // Only THEIRS changes the count, which would normally be taken. Here that would
             // silently drop the 999 OURS put in grades[2], so it becomes a conflict with a note,
             // and until it is settled the grade stays.
             r.numberOfGrade = 2;
             r.objectStyle = 1;
         },
         [](R& r) {
             r.grades[2].hitPoint = 999;
             r.objectStyle = 1;
         },
         {"numberOfGrade: base 3, ours 3, theirs 2 (ours changes grades[2], which theirs removes)"},
         {"objectStyle"},
         [](R& r) {
             r.numberOfGrade = 2;
             r.objectStyle = 1;
         }},
        {"ours removes grades that theirs changes",
         [](R& r) { r.numberOfGrade = 1; },
         [](R& r) {
             // The same clash the other way round. The changes to grades[1] and grades[2] are not
             // listed as taken, because the merge keeps the count of 1; they come back, 998 and
             // 999, when THEIRS is taken at numberOfGrade.
             r.grades[1].hitPoint = 998;
             r.grades[2].hitPoint = 999;
             r.nation = 2;
         },
         [](R& r) {
             r.numberOfGrade = 1;
             r.nation = 2;
         },
         {"numberOfGrade: base 3, ours 1, theirs 3 (theirs changes grades[1] and grades[2], "
          "which ours removes)"},
         {"nation"},
         [](R& r) {
             r.grades[1].hitPoint = 998;
             r.grades[2].hitPoint = 999;
             r.nation = 2;
         }},
    };
    RunCases<R>(UnitFormat(), UnitBase, cases);
}

void MenuBase(MenuTable& t) {
    t.buttonCount = 5;
    for (int i = 0; i < 5; ++i) {
        // Each button's id equals its position, so a merge that moved a button would show.
        t.buttons[i].buttonIndexId = i;
        SetText(t.buttons[i].cmdInfo, "Attack");
    }
}

TEST(RecordMerge, MenuButtonsFieldByField) {
    using T = MenuTable;
    const MergeCase<T> cases[] = {
        {"fields of one button from both sides",
         [](T& t) { SetText(t.buttons[4].cmdInfo, "공격"); },
         [](T& t) {
             // The paths come back with cmdHotkey before gold, the reverse of these two edits.
             t.buttons[4].gold = 100;
             t.buttons[4].cmdHotkey = 3;
         },
         [](T& t) {
             SetText(t.buttons[4].cmdInfo, "공격");
             t.buttons[4].gold = 100;
             t.buttons[4].cmdHotkey = 3;
         },
         {},
         {"buttons[4].cmdHotkey", "buttons[4].gold"}},
        {"a button appended on ours, the header changed on theirs",
         [](T& t) {
             // The new button is OURS's own, so neither it nor the count is listed as taken; only
             // the header value of THEIRS is.
             t.buttonCount = 6;
             t.buttons[5].command = 9;
             SetText(t.buttons[5].cmdInfo, "Build");
         },
         [](T& t) { t.reserved[2] = 4; },
         [](T& t) {
             t.buttonCount = 6;
             t.buttons[5].command = 9;
             SetText(t.buttons[5].cmdInfo, "Build");
             t.reserved[2] = 4;
         },
         {},
         {"reserved[2]"}},
        {"one text changed on both sides",
         [](T& t) { SetText(t.buttons[0].cmdInfo, "Hit"); },
         [](T& t) { SetText(t.buttons[0].cmdInfo, "Strike"); },
         [](T& t) { SetText(t.buttons[0].cmdInfo, "Hit"); },
         {"buttons[0].cmdInfo: base \"Attack\", ours \"Hit\", theirs \"Strike\""},
         {},
         [](T& t) { SetText(t.buttons[0].cmdInfo, "Strike"); }},
    };
    RunCases<T>(MenuFormat(), MenuBase, cases);
}

void MuaBase(MuaTable& t) {
    // Only the counts are set, and the entries keep their defaults. The cases rely on them:
    // objectTypeRecords[7] is the last of 8, and upgradeEntries[2] is the first one beyond the 2
    // of BASE.
    t.magicCount = 5;
    t.upgradeCount = 2;
    t.abilityCount = 3;
    t.objectTypeCount = 8;
}

TEST(RecordMerge, MagicFileEntriesFieldByField) {
    using T = MuaTable;
    const MergeCase<T> cases[] = {
        {"fields of one magic entry from both sides",
         [](T& t) { t.magicEntries[3].mana = 25; },
         [](T& t) {
             t.magicEntries[3].memorizeDelay = 7;
             // Both the highest and the lowest bit are set, so a value cut short or altered on the
             // way through the merge would not match.
             t.objectTypeRecords[7].attribute = 0x80000001u;
         },
         [](T& t) {
             t.magicEntries[3].mana = 25;
             t.magicEntries[3].memorizeDelay = 7;
             t.objectTypeRecords[7].attribute = 0x80000001u;
         },
         {},
         {"magicEntries[3].memorizeDelay", "objectTypeRecords[7].attribute"}},
        {"an upgrade added on theirs with its count, an ability changed on ours",
         [](T& t) { t.abilityEntries[0].mana = 3; },
         [](T& t) {
             t.upgradeCount = 3;
             t.upgradeEntries[2].castGold = 50;
         },
         [](T& t) {
             t.abilityEntries[0].mana = 3;
             t.upgradeCount = 3;
             t.upgradeEntries[2].castGold = 50;
         },
         {},
         {"upgradeCount", "upgradeEntries[2].castGold"}},
        {"unsigned and 16-bit values in conflict",
         [](T& t) {
             t.objectTypeRecords[1].attribute = 1;
             t.objectTypeRecords[1].landPercent[2] = -300;
         },
         [](T& t) {
             // The conflict text must show this as 2147483648; treated as signed it would come out
             // negative. The 16-bit values below must keep their sign, -300 and -200.
             t.objectTypeRecords[1].attribute = 0x80000000u;
             t.objectTypeRecords[1].landPercent[2] = -200;
         },
         [](T& t) {
             t.objectTypeRecords[1].attribute = 1;
             t.objectTypeRecords[1].landPercent[2] = -300;
         },
         {"objectTypeRecords[1].attribute: base 0, ours 1, theirs 2147483648",
          "objectTypeRecords[1].landPercent[2]: base 0, ours -300, theirs -200"},
         {},
         [](T& t) {
             t.objectTypeRecords[1].attribute = 0x80000000u;
             t.objectTypeRecords[1].landPercent[2] = -200;
         }},
    };
    RunCases<T>(MuaFormat(), MuaBase, cases);
}

// Every byte of a block belongs to one leaf: nothing is left out of the merge.
template <typename Block>
void ExpectLeavesCoverBlock() {
    // FileDifferences looks only at leaves, so a byte that belongs to none could differ without a
    // case above noticing. This check closes that gap.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    for (const MergeLeaf& leaf : BlockLeaves<Block>()) spans.emplace_back(leaf.offset, leaf.size);
    std::sort(spans.begin(), spans.end());
    std::size_t end = 0;
    for (const auto& [offset, size] : spans) {
        // In order of offset, each leaf must begin where the one before ended: a larger offset is
        // a gap and a smaller one an overlap. Leaves of 4 and 2 bytes, for example, put the next
        // one at 6. The first break ends the check, since those after it would mostly repeat it.
        ASSERT_EQ(offset, end);
        end += size;
    }
    // Catches bytes missing at the end of the block, which the loop cannot see, and an empty list
    // of leaves.
    EXPECT_EQ(end, sizeof(Block));
}

// A field added to one of these blocks without a leaf of its own fails here.
TEST(RecordMerge, LeavesCoverEveryByteOnce) {
    ExpectLeavesCoverBlock<CharacterRecord>();
    ExpectLeavesCoverBlock<MenuTable>();
    ExpectLeavesCoverBlock<MuaTable>();
}

}  // namespace
}  // namespace vud::test
