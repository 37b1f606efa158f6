/*
 * Holds the game's fixed ID lists as constant arrays and turns a table position into a printable
 * name. A name's position in its array is its ID, so a name can be replaced in place, but
 * inserting, removing or moving one renumbers the names around it. The ability and magic names
 * that two lists share are kept in macros, expanded into both lists and undefined before the
 * lookup. TableEntryName picks the array by table kind, checks the index against that array's
 * count and falls back to the bare number.
 */
#include "core/GameNames.h"

namespace vud {

// Position i of the character ID list is the unit whose file is row i of UnitFileTable.
const char UnitFileTable[kCharacterIdCount][100] = {
    // 0-14 human units
    "H_Peasant.vud", "H_Footman.vud", "H_Archer.vud", "H_Knight.vud", "H_Priest.vud",
    "H_Wizard.vud", "H_Catapult.vud", "H_Ballista.vud", "H_Cavalry.vud", "H_Crossbowman.vud",
    "H_Paladin.vud", "H_GriffinRider.vud", "H_Airship.vud", "H_Scout.vud", "H_Spearman.vud",
    // 15-28 devil units
    "D_Imp.vud", "D_OrcFighter.vud", "D_OrcArcher.vud", "D_Goblin.vud", "D_Troll.vud", "D_Ogre.vud",
    "D_Shaman.vud", "D_Necromancer.vud", "D_SkeletonWarrior.vud", "D_Gargoyle.vud", "D_Wyvern.vud",
    "D_WolfRider.vud", "D_SiegeGolem.vud", "D_DarkKnight.vud",
    // 29-35 heroes
    "Hero_Aldric.vud", "Hero_Serena.vud", "Hero_Gormak.vud", "Hero_Valkyrie.vud",
    "Hero_Mordred.vud", "Hero_Lilith.vud", "Hero_Balthazar.vud",
    // 36-38 summoned units
    "D_Bat.vud", "H_FlyingLight.vud", "D_SummonBat.vud",
    // 39-45 reserved heroes
    "RESERVED3.vud", "RESERVED4.vud", "RESERVED5.vud", "RESERVED6.vud", "RESERVED7.vud",
    "RESERVED8.vud", "RESERVED9.vud",
    // 46-61 human buildings
    "H_TownHall.vud", "H_Keep.vud", "H_Castle.vud", "H_Farm.vud", "H_Barracks.vud",
    "H_ArcheryRange.vud", "H_Stable.vud", "H_Blacksmith.vud", "H_Church.vud", "H_MageTower.vud",
    "H_Workshop.vud", "H_GuardTower.vud", "H_CannonTower.vud", "H_GriffinAviary.vud",
    "H_Market.vud", "H_Wall.vud",
    // 62-78 devil buildings
    "D_GreatHall.vud", "D_Fortress.vud", "D_Stronghold.vud", "D_PigFarm.vud", "D_WarCamp.vud",
    "D_BoneYard.vud", "D_TrollDen.vud", "D_Forge.vud", "D_Altar.vud", "D_DarkTemple.vud",
    "D_SpiritTower.vud", "D_SiegeWorks.vud", "D_WatchTower.vud", "D_SpikeTower.vud",
    "D_WyvernRoost.vud", "D_GargoyleSpire.vud", "D_Palisade.vud",
    // 79-84 resources, beacons and the portal
    "Res_Steel.vud", "H_Beacon.vud", "D_Beacon.vud", "Res_Mana.vud", "Res_Gold.vud",
    "Res_TeleportPortal.vud",
    // 85-89 neutral animals and two placeholders
    "Neutral-Pig.vud", "Neutral-Cock.vud", "Neutral-Sheep.vud", "df.vud", "dd.vud",
    // 90
    "DUMMY_FOG.vud",
    // 91-104 monsters of the role-playing maps
    "RPG_Skeleton.vud", "RPG_Zombie.vud", "RPG_Ghoul.vud", "RPG_Werewolf.vud",
    "RPG_GiantSpider.vud", "RPG_Slime.vud", "RPG_Kobold.vud", "RPG_Bandit.vud", "RPG_DarkElf.vud",
    "RPG_Minotaur.vud", "RPG_Basilisk.vud", "RPG_Harpy.vud", "RPG_Lizardman.vud",
    "RPG_StoneGolem.vud",
    // 105-109 named characters of the role-playing maps; 110 and 111 have no file
    "RPG_KingRoland.vud", "RPG_PrincessElea.vud", "RPG_SageOrwin.vud", "RPG_BlacksmithDurn.vud",
    "RPG_LichKingVorax.vud", "", ""};

// Runs parallel to UnitFileTable: index 2 is ID_HUMAN_ARCHER here and H_Archer.vud there.
// Positions 110 and 111 have a name but an empty file name, so a name does not imply a file. One
// name too many fails to compile, but one too few leaves a null pointer in the last slot, and
// building a std::string from it is undefined behaviour. A forgotten comma has the same effect,
// because adjacent string literals are joined into one, and it also shifts the names that follow.
const char* const kCharacterIdNames[kCharacterIdCount] = {
    // 0-14 human units
    "ID_HUMAN_PEASANT", "ID_HUMAN_FOOTMAN", "ID_HUMAN_ARCHER", "ID_HUMAN_KNIGHT", "ID_HUMAN_PRIEST",
    "ID_HUMAN_WIZARD", "ID_HUMAN_CATAPULT", "ID_HUMAN_BALLISTA", "ID_HUMAN_CAVALRY",
    "ID_HUMAN_CROSSBOWMAN", "ID_HUMAN_PALADIN", "ID_HUMAN_GRIFFIN_RIDER", "ID_HUMAN_AIRSHIP",
    "ID_HUMAN_SCOUT", "ID_HUMAN_SPEARMAN",
    // 15-28 devil units
    "ID_DEVIL_IMP", "ID_DEVIL_ORC_FIGHTER", "ID_DEVIL_ORC_ARCHER", "ID_DEVIL_GOBLIN",
    "ID_DEVIL_TROLL", "ID_DEVIL_OGRE", "ID_DEVIL_SHAMAN", "ID_DEVIL_NECROMANCER",
    "ID_DEVIL_SKELETON_WARRIOR", "ID_DEVIL_GARGOYLE", "ID_DEVIL_WYVERN", "ID_DEVIL_WOLF_RIDER",
    "ID_DEVIL_SIEGE_GOLEM", "ID_DEVIL_DARK_KNIGHT",
    // 29-35 heroes
    "ID_HERO_ALDRIC", "ID_HERO_SERENA", "ID_HERO_GORMAK", "ID_HERO_VALKYRIE", "ID_HERO_MORDRED",
    "ID_HERO_LILITH", "ID_HERO_BALTHAZAR",
    // 36-38 summoned units
    "ID_DEVIL_BAT", "ID_HUMAN_FLYING_LIGHT", "ID_DEVIL_SUMMON_BAT",
    // 39-45
    "ID_HERO_RESERVED_3", "ID_HERO_RESERVED_4", "ID_HERO_RESERVED_5", "ID_HERO_RESERVED_6",
    "ID_HERO_RESERVED_7", "ID_HERO_RESERVED_8", "ID_HERO_RESERVED_9",
    // 46-61 human buildings
    "ID_HUMAN_TOWN_HALL", "ID_HUMAN_KEEP", "ID_HUMAN_CASTLE", "ID_HUMAN_FARM", "ID_HUMAN_BARRACKS",
    "ID_HUMAN_ARCHERY_RANGE", "ID_HUMAN_STABLE", "ID_HUMAN_BLACKSMITH", "ID_HUMAN_CHURCH",
    "ID_HUMAN_MAGE_TOWER", "ID_HUMAN_WORKSHOP", "ID_HUMAN_GUARD_TOWER", "ID_HUMAN_CANNON_TOWER",
    "ID_HUMAN_GRIFFIN_AVIARY", "ID_HUMAN_MARKET", "ID_HUMAN_WALL",
    // 62-78 devil buildings
    "ID_DEVIL_GREAT_HALL", "ID_DEVIL_FORTRESS", "ID_DEVIL_STRONGHOLD", "ID_DEVIL_PIG_FARM",
    "ID_DEVIL_WAR_CAMP", "ID_DEVIL_BONE_YARD", "ID_DEVIL_TROLL_DEN", "ID_DEVIL_FORGE",
    "ID_DEVIL_ALTAR", "ID_DEVIL_DARK_TEMPLE", "ID_DEVIL_SPIRIT_TOWER", "ID_DEVIL_SIEGE_WORKS",
    "ID_DEVIL_WATCH_TOWER", "ID_DEVIL_SPIKE_TOWER", "ID_DEVIL_WYVERN_ROOST",
    "ID_DEVIL_GARGOYLE_SPIRE", "ID_DEVIL_PALISADE",
    // 79-84 resources and map objects
    "ID_RESOURCE_STEEL", "ID_HUMAN_BEACON", "ID_DEVIL_BEACON", "ID_RESOURCE_MANA",
    "ID_RESOURCE_GOLD", "ID_HUMAN_TELEPORT_PORTAL",
    // 85-89 neutrals (the game's own spelling of the two reserved entries)
    "ID_NEUTRAL_PIG", "ID_NEUTRAL_COCK", "ID_NEUTRAL_SHEEP", "ID_NEUTRAL_RESERVEED_1",
    "ID_NEUTRAL_RESERVEED_2",
    // 90
    "ID_SPECIAL_DUMMY_FOG",
    // 91-104 monsters of the role-playing maps
    "ID_RPG_SKELETON", "ID_RPG_ZOMBIE", "ID_RPG_GHOUL", "ID_RPG_WEREWOLF", "ID_RPG_GIANT_SPIDER",
    "ID_RPG_SLIME", "ID_RPG_KOBOLD", "ID_RPG_BANDIT", "ID_RPG_DARK_ELF", "ID_RPG_MINOTAUR",
    "ID_RPG_BASILISK", "ID_RPG_HARPY", "ID_RPG_LIZARDMAN", "ID_RPG_STONE_GOLEM",
    // 105-111 named characters of the role-playing maps
    "ID_RPG_KING_ROLAND", "ID_RPG_PRINCESS_ELEA", "ID_RPG_SAGE_ORWIN", "ID_RPG_BLACKSMITH_DURN",
    "ID_RPG_LICH_KING_VORAX", "ID_RPG_DRAGON_AZHARUL", "ID_RPG_WITCH_MORGA"};

// The three lists share names: the Upgrade list runs over the whole ID space (upgrades, then
// abilities, then magics), so its ability and magic parts are built from the same name lists.

#define VUD_NAMED_ABILITIES                                                                        \
    "ID_ABILITY_BERSERKER", "ID_ABILITY_MINE_TRAP", "ID_ABILITY_STEALTH", "ID_ABILITY_DETECT",     \
        "ID_ABILITY_REPAIR", "ID_ABILITY_HARVEST", "ID_ABILITY_BUILD", "ID_ABILITY_HOLD_POSITION", \
        "ID_ABILITY_PATROL", "ID_ABILITY_CHARGE", "ID_ABILITY_SHIELD_WALL",                        \
        "ID_ABILITY_REGENERATION", "ID_ABILITY_POISON_ATTACK", "ID_ABILITY_SPLASH_ATTACK",         \
        "ID_ABILITY_CRITICAL_STRIKE"

// These are 57 names, expanded at 0 in kMagicNames and at 81 in kUpgradeNames. Adding or removing
// one therefore moves the names behind it in both lists and changes both lengths, so the counts in
// the header must change with it. The expansion has no comma at its end, so the place of use must
// supply one before the next name. A line comment inside the macro would swallow the rest of it,
// because the backslashes join the lines before comments are removed.
#define VUD_NAMED_MAGICS                                                                           \
    "ID_MAGIC_HASTE", "ID_MAGIC_SLOW", "ID_MAGIC_HEAL", "ID_MAGIC_GREATER_HEAL",                   \
        "ID_MAGIC_FIREBALL1", "ID_MAGIC_FIREBALL2", "ID_MAGIC_FIREBALL3", "ID_MAGIC_LIGHTNING1",   \
        "ID_MAGIC_LIGHTNING2", "ID_MAGIC_LIGHTNING3", "ID_MAGIC_BLIZZARD", "ID_MAGIC_METEOR",      \
        "ID_MAGIC_INVISIBILITY", "ID_MAGIC_DISPEL", "ID_MAGIC_BLESS", "ID_MAGIC_CURSE",            \
        "ID_MAGIC_BLOODLUST", "ID_MAGIC_POLYMORPH", "ID_MAGIC_TELEPORT", "ID_MAGIC_RESURRECTION",  \
        "ID_MAGIC_RAISE_DEAD", "ID_MAGIC_DEATH_COIL", "ID_MAGIC_FROST_ARMOR",                      \
        "ID_MAGIC_FLAME_SHIELD", "ID_MAGIC_EARTHQUAKE", "ID_MAGIC_TORNADO", "ID_MAGIC_SUMMON_BAT", \
        "ID_MAGIC_SUMMON_FLYING_LIGHT", "ID_MAGIC_MANA_BURN", "ID_MAGIC_MANA_SHIELD",              \
        "ID_MAGIC_STONE_SKIN", "ID_MAGIC_HOLY_LIGHT", "ID_MAGIC_DIVINE_SHIELD",                    \
        "ID_MAGIC_EXORCISM", "ID_MAGIC_UNHOLY_FRENZY", "ID_MAGIC_PLAGUE", "ID_MAGIC_DARK_RITUAL",  \
        "ID_MAGIC_FEAR", "ID_MAGIC_SLEEP", "ID_MAGIC_CONFUSION", "ID_MAGIC_ENTANGLE",              \
        "ID_MAGIC_POISON_CLOUD", "ID_MAGIC_ACID_RAIN", "ID_MAGIC_CHAIN_LIGHTNING",                 \
        "ID_MAGIC_FIRE_WALL", "ID_MAGIC_ICE_WALL", "ID_MAGIC_MAGIC_MISSILE", "ID_MAGIC_REVEAL",    \
        "ID_MAGIC_FAR_SIGHT", "ID_MAGIC_RECALL", "ID_MAGIC_SANCTUARY", "ID_MAGIC_BERSERK_RAGE",    \
        "ID_MAGIC_WEAKNESS", "ID_MAGIC_SILENCE", "ID_MAGIC_ARMAGEDDON", "ID_MAGIC_LIFE_DRAIN",     \
        "ID_MAGIC_SPIRIT_LINK"

// Kept apart from the named magics because the two lists share names only up to here. After these
// eight, kMagicNames goes on with two names of its own, while kUpgradeNames goes on with
// ID_MAGIC_RESERVE9 and ID_MAGIC_RESERVE10.
#define VUD_MAGIC_RESERVES_1_TO_8                                                       \
    "ID_MAGIC_RESERVE1", "ID_MAGIC_RESERVE2", "ID_MAGIC_RESERVE3", "ID_MAGIC_RESERVE4", \
        "ID_MAGIC_RESERVE5", "ID_MAGIC_RESERVE6", "ID_MAGIC_RESERVE7", "ID_MAGIC_RESERVE8"

// The 57 shared names, the eight reserves and the two own names add up to the 67 of
// kMagicNameCount. Index 4 gives ID_MAGIC_FIREBALL1, 57 gives ID_MAGIC_RESERVE1 and 65 gives
// ID_MAGIC_HOLY_NOVA. Position m here is position 81 + m in kUpgradeNames, with the same name for
// m up to 64.
const char* const kMagicNames[kMagicNameCount] = {VUD_NAMED_MAGICS,           // 0-56
                                                  VUD_MAGIC_RESERVES_1_TO_8,  // 57-64
                                                  "ID_MAGIC_HOLY_NOVA",
                                                  "ID_MAGIC_SHADOW_STRIKE"};  // 65-66

// The parts must keep their lengths, since each one starts where the one before it ends: 46 named
// upgrades, 17 reserves, 15 abilities with 3 reserves, then 57 magics with 10 reserves, 148 in
// all. Ability a is found at 63 + a and magic m at 81 + m, so ability 2 (ID_ABILITY_STEALTH) is
// entry 65 and magic 4 (ID_MAGIC_FIREBALL1) is entry 85. A new named upgrade has to take the place
// of a reserve, or the abilities and magics behind it shift.
const char* const kUpgradeNames[kUpgradeNameCount] = {
    // 0-45 named upgrades
    "ID_UPGRADE_HUMAN_WEAPON1", "ID_UPGRADE_HUMAN_WEAPON2", "ID_UPGRADE_HUMAN_WEAPON3",
    "ID_UPGRADE_HUMAN_ARMOR1", "ID_UPGRADE_HUMAN_ARMOR2", "ID_UPGRADE_HUMAN_ARMOR3",
    "ID_UPGRADE_HUMAN_ARROW1", "ID_UPGRADE_HUMAN_ARROW2", "ID_UPGRADE_HUMAN_ARROW3",
    "ID_UPGRADE_HUMAN_SHIELD1", "ID_UPGRADE_HUMAN_SHIELD2", "ID_UPGRADE_HUMAN_SHIELD3",
    "ID_UPGRADE_DEVIL_WEAPON1", "ID_UPGRADE_DEVIL_WEAPON2", "ID_UPGRADE_DEVIL_WEAPON3",
    "ID_UPGRADE_DEVIL_ARMOR1", "ID_UPGRADE_DEVIL_ARMOR2", "ID_UPGRADE_DEVIL_ARMOR3",
    "ID_UPGRADE_DEVIL_ARROW1", "ID_UPGRADE_DEVIL_ARROW2", "ID_UPGRADE_DEVIL_ARROW3",
    "ID_UPGRADE_DEVIL_SHIELD1", "ID_UPGRADE_DEVIL_SHIELD2", "ID_UPGRADE_DEVIL_SHIELD3",
    "ID_UPGRADE_BOOTS_OF_SPEED", "ID_UPGRADE_AMULET_OF_VISION", "ID_UPGRADE_HUMAN_LONG_BOW",
    "ID_UPGRADE_HUMAN_SCOUTING", "ID_UPGRADE_HUMAN_HEAVY_CATAPULT",
    "ID_UPGRADE_HUMAN_PALADIN_TRAINING", "ID_UPGRADE_HUMAN_WIZARD_APPRENTICE",
    "ID_UPGRADE_HUMAN_PRIEST_ADEPT", "ID_UPGRADE_HUMAN_IMPROVED_HARVEST",
    "ID_UPGRADE_HUMAN_MASONRY", "ID_UPGRADE_HUMAN_AIRSHIP_ENGINE",
    "ID_UPGRADE_HUMAN_GRIFFIN_TRAINING", "ID_UPGRADE_DEVIL_BERSERKER_TRAINING",
    "ID_UPGRADE_DEVIL_TROLL_REGENERATION", "ID_UPGRADE_DEVIL_GOBLIN_SAPPERS",
    "ID_UPGRADE_DEVIL_WYVERN_POISON", "ID_UPGRADE_DEVIL_SHAMAN_ADEPT",
    "ID_UPGRADE_DEVIL_NECROMANCER_ADEPT", "ID_UPGRADE_DEVIL_SPIKED_BARRICADE",
    "ID_UPGRADE_DEVIL_IMPROVED_HARVEST", "ID_UPGRADE_DEVIL_SIEGE_ENGINE",
    "ID_UPGRADE_DEVIL_DARK_RITUAL",
    // 46-62
    "ID_UPGRADE_RESERVE5", "ID_UPGRADE_RESERVE6", "ID_UPGRADE_RESERVE7", "ID_UPGRADE_RESERVE8",
    "ID_UPGRADE_RESERVE9", "ID_UPGRADE_RESERVE10", "ID_UPGRADE_RESERVE11", "ID_UPGRADE_RESERVE12",
    "ID_UPGRADE_RESERVE13", "ID_UPGRADE_RESERVE14", "ID_UPGRADE_RESERVE15", "ID_UPGRADE_RESERVE16",
    "ID_UPGRADE_RESERVE17", "ID_UPGRADE_RESERVE18", "ID_UPGRADE_RESERVE19", "ID_UPGRADE_RESERVE20",
    "ID_UPGRADE_RESERVE21",
    // 63-77 named abilities, 78-80
    VUD_NAMED_ABILITIES, "ID_ABILITY_RESERVE7", "ID_ABILITY_RESERVE8", "ID_ABILITY_RESERVE9",
    // 81-137 named magics, 138-147
    VUD_NAMED_MAGICS, VUD_MAGIC_RESERVES_1_TO_8, "ID_MAGIC_RESERVE9", "ID_MAGIC_RESERVE10"};

// Agrees with positions 63-77 of kUpgradeNames for the first 15 names only. Abilities 15-17 have
// names of their own here, while the matching positions 78-80 there read ID_ABILITY_RESERVE7 to
// ID_ABILITY_RESERVE9. The same ability can therefore show under two names, depending on the table
// that is asked.
const char* const kAbilityNames[kAbilityNameCount] = {VUD_NAMED_ABILITIES,  // 0-14
                                                      "ID_ABILITY_TRAMPLE", "ID_ABILITY_FLY_MODE",
                                                      "ID_ABILITY_BURROW"};  // 15-17

#undef VUD_NAMED_ABILITIES
#undef VUD_NAMED_MAGICS
#undef VUD_MAGIC_RESERVES_1_TO_8

// Works for any int: an index outside the chosen list comes back as its decimal text, so a caller
// can pass an entry number from a file without checking it first. With TableKind::Magic, 4 gives
// "ID_MAGIC_FIREBALL1", 67 gives "67" and -1 gives "-1".
std::string TableEntryName(TableKind kind, int index) {
    const auto listed = [index](const char* const* names, int count) {
        // Both bounds are tested before the array is read. The count passed in must be that of the
        // same array, because the pointer parameter no longer carries the array's length.
        return index >= 0 && index < count ? std::string(names[index]) : std::to_string(index);
    };
    switch (kind) {
        case TableKind::Magic:
            return listed(kMagicNames, kMagicNameCount);
        case TableKind::Upgrades:
            return listed(kUpgradeNames, kUpgradeNameCount);
        case TableKind::Abilities:
            return listed(kAbilityNames, kAbilityNameCount);
        // Object types have no list of their own and use the character IDs. Since this is the
        // default branch, a kind added to TableKind later would also get character names, without
        // a compiler error, until it has a case here.
        default:
            return listed(kCharacterIdNames, kCharacterIdCount);
    }
}

}  // namespace vud
