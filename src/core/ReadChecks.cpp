/*
 * Compares loaded data with the game's fixed lists, adds an issue to the reader's report where
 * they disagree, and builds the sentences that tell what a save will write. The checks only append
 * to the report; they change neither the record nor the table.
 */
#include "core/ReadChecks.h"

#include "core/EditorCore.h"
#include "core/GameNames.h"
#include "data/FieldStreams.h"

namespace vud {

namespace {

std::string Counted(long long n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

void CheckListLength(std::int32_t count, int listed, const char* countName, const char* page,
                     ReadReport& report) {
    // Only a surplus is reported, so a count equal to the list, below it or negative passes. A
    // magicCount of 70 against 67 names is reported, 67 is not.
    if (count <= listed) return;
    report.add(ReadIssueKind::AboveList, 0,
               std::string(countName) + " is " + std::to_string(count) + ", but the " + page +
                   " page lists " + std::to_string(listed) + "; the entries after the " +
                   std::to_string(listed) + "th are not shown and not saved");
}

}  // namespace

int UnitRowOfFileName(const std::string& fileName) {
    int variant = -1;
    for (int row = 0; row < kCharacterIdCount; ++row) {
        // Rows without a file are skipped, so an empty file name cannot match row 110.
        if (!UnitFileTable[row][0]) continue;
        if (fileName == UnitFileTable[row]) return row;
        // Only the first row differing in case is remembered, and the search goes on, because a
        // later exact match must win.
        if (variant < 0 && EqualIgnoringAsciiCase(fileName, UnitFileTable[row])) variant = row;
    }
    return variant;
}

std::string CharacterIdText(long long id) {
    std::string text = std::to_string(id);
    // The range test guards the array, since the ID may come from a damaged file: 2 gives "2
    // (ID_HUMAN_ARCHER)", 500 just "500".
    if (id >= 0 && id < kCharacterIdCount) text += std::string(" (") + kCharacterIdNames[id] + ")";
    return text;
}

void CheckUnitRow(const CharacterRecord& record, int row, ReadReport& report) {
    // A negative row means that no table row names the file, so there is nothing to compare with.
    if (row < 0 || record.characterId == row) return;
    report.add(ReadIssueKind::NotItsOwn, 36,
               "characterId: " + CharacterIdText(record.characterId) +
                   ", but the unit file table gives this file to " + CharacterIdText(row));
}

void CheckMuaListLengths(const MuaTable& table, ReadReport& report) {
    CheckListLength(table.magicCount, kMagicNameCount, "magicCount", "Magic", report);
    CheckListLength(table.upgradeCount, kUpgradeNameCount, "upgradeCount", "Upgrade", report);
    CheckListLength(table.abilityCount, kAbilityNameCount, "abilityCount", "Ability", report);
    CheckListLength(table.objectTypeCount, kCharacterIdCount, "objectTypeCount", "Object Type",
                    report);
}

std::string UnitSavingLine(const CharacterRecord& record) {
    return "Saving this file will write " +
           Counted(fields::WriteCount(record.numberOfGrade, kMaxGrades), "grade", "grades") + ", " +
           Counted(fields::WriteCount(record.numberOfLevel, kMaxLevels), "level", "levels") + ", " +
           Counted(fields::WriteCount(record.commandCount, kMaxListEntries), "command entry",
                   "command entries") +
           " and " +
           Counted(fields::WriteCount(record.subMenuCount, kMaxListEntries), "sub-menu entry",
                   "sub-menu entries") +
           ".";
}

std::string MenuSavingLine(const MenuTable& table) {
    return "Saving this file will write " +
           Counted(fields::WriteCount(table.buttonCount, kMaxButtons), "button", "buttons") + ".";
}

std::string MuaSavingLine() {
    // The numbers are the list lengths, not the loaded table's counts, so this line needs no
    // table.
    return "Saving this file will write " + std::to_string(kMagicNameCount) + " magic, " +
           std::to_string(kUpgradeNameCount) + " upgrade, " + std::to_string(kAbilityNameCount) +
           " ability and " + std::to_string(kCharacterIdCount) + " object-type entries.";
}

}  // namespace vud
