#pragma once
// The game's content as data: the unit file table and the name lists of the pages.

#include <cstdint>
#include <string>

#include "data/TableColumns.h"

namespace vud {

inline constexpr int kCharacterIdCount = 112;  // IDs 0..111; rows 110 and 111 have no file
inline constexpr int kMagicNameCount = 67;
inline constexpr int kUpgradeNameCount = 148;
inline constexpr int kAbilityNameCount = 18;

// One 100-byte row per character ID: the unit's file name ("H_Peasant.vud"), empty for 110, 111.
extern const char UnitFileTable[kCharacterIdCount][100];

// The character ID list of the Common and Object Type pages ("ID_HUMAN_PEASANT" first).
extern const char* const kCharacterIdNames[kCharacterIdCount];
// The ID lists of the Magic, Upgrade and Ability pages.
extern const char* const kMagicNames[kMagicNameCount];
extern const char* const kUpgradeNames[kUpgradeNameCount];
extern const char* const kAbilityNames[kAbilityNameCount];

// The name of entry `index` of the Magic, Upgrade, Ability or Object Type table as its page lists
// it (the character ID names for object types); its number where the list has none.
std::string TableEntryName(TableKind kind, int index);

}  // namespace vud
