#pragma once
// What the editor adds to a reader's report, from what it knows of the game beyond the file
// formats: which unit a file belongs to, and how many entries the pages list. Also the line that
// says what saving a file will write, which ends the report shown when a file is loaded.

#include <string>

#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"
#include "data/ReadReport.h"

namespace vud {

// The row of the unit file table that names the file (ASCII letters in any case; the exact name
// first), or -1 when no row does.
int UnitRowOfFileName(const std::string& fileName);

// A unit file whose characterId is not its row: the editor keeps it under its row.
void CheckUnitRow(const CharacterRecord& record, int row, ReadReport& report);
// Table counts above the lengths of the pages' lists: the pages show and save only those.
void CheckMuaListLengths(const MuaTable& table, ReadReport& report);

// "Saving this file will write ..." for the data the editor holds after reading a file.
std::string UnitSavingLine(const CharacterRecord& record);
std::string MenuSavingLine(const MenuTable& table);
std::string MuaSavingLine();

// The character ID as a number with its list name: "7 (ID_HUMAN_ARCHER)".
std::string CharacterIdText(long long id);

}  // namespace vud
