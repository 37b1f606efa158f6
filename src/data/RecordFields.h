#pragma once
// The field order and names of the records in their file layouts, written once and used to read
// and write the binary files and their JSON form. A visitor has value(name, x) for int32, uint32
// and int16, array(name, x[N]) and text(name, char[N]); group(name, x[4]) is the array of four
// values that older unit files store as one. The record may be const for writing.

#include <cstddef>
#include <type_traits>

#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"

namespace vud::fields {

// The unit's common fields, in the order of the unit file and of its JSON form. Two hooks more:
// count(name, n, capacity) is the number of grades or levels in use, which the JSON form leaves to
// the length of its array; notInVersion5(name, x) is a field the version 5 layout lacks.
template <typename R, typename V>
void VisitUnitCommon(R& r, V& v) {
    v.value("characterId", r.characterId);
    v.text("characterName", r.characterName);
    v.text("charHanName", r.charHanName);
    v.text("charKanName", r.charKanName);
    v.value("nation", r.nation);
    v.count("numberOfGrade", r.numberOfGrade, kMaxGrades);
    v.count("numberOfLevel", r.numberOfLevel, kMaxLevels);
    v.value("objectStyle", r.objectStyle);
    v.value("powerGage", r.powerGage);
    v.value("powerGageDelta", r.powerGageDelta);
    v.value("objectStyleLayer", r.objectStyleLayer);
    v.value("attackStyle", r.attackStyle);
    v.value("useManaFlag", r.useManaFlag);
    v.notInVersion5("load", r.load);
    v.notInVersion5("farmNum", r.farmNum);
    v.array("reserved", r.reserved);
}

// A grade as stored in a version 6 unit file: its exact 396-byte image.
template <typename G, typename V>
void VisitGrade(G& g, V& v) {
    v.text("imageFile", g.imageFile);
    v.text("gradeTitle", g.gradeTitle);
    v.value("charBigFace", g.charBigFace);
    v.value("charSmallFace", g.charSmallFace);
    v.value("castGold", g.castGold);
    v.value("castSteel", g.castSteel);
    v.value("castMana", g.castMana);
    v.value("castTime", g.castTime);
    v.value("aiType", g.aiType);
    v.value("hitPoint", g.hitPoint);
    v.value("visiblePoint", g.visiblePoint);
    v.value("moveSpeed", g.moveSpeed);
    v.group("groundAttackPoint", g.groundAttackPoint);
    v.group("flyAttackPoint", g.flyAttackPoint);
    v.value("firstGroundAttackDelay", g.firstGroundAttackDelay);
    v.value("firstFlyAttackDelay", g.firstFlyAttackDelay);
    v.value("groundAttackDelay", g.groundAttackDelay);
    v.value("flyAttackDelay", g.flyAttackDelay);
    v.value("groundAttackRange", g.groundAttackRange);
    v.value("flyAttackRange", g.flyAttackRange);
    v.group("armorClass", g.armorClass);
    v.value("defencePoint", g.defencePoint);
    v.value("defenceTime", g.defenceTime);
    v.value("damageRecharge", g.damageRecharge);
    v.value("manaPoint", g.manaPoint);
    v.value("manaRecharge", g.manaRecharge);
    v.array("reserved", g.reserved);
    v.array("speed", g.speed);
    v.value("checkGroundAttackRange", g.checkGroundAttackRange);
    v.value("createBaseManaPercent", g.createBaseManaPercent);
}

template <typename L, typename V>
void VisitLevel(L& l, V& v) {
    v.value("nextExp", l.nextExp);
    v.value("addHp", l.addHp);
    v.value("addMp", l.addMp);
    v.value("addAttackPoint", l.addAttackPoint);
    v.value("addArmor", l.addArmor);
}

// Magic and ability entries share their layout; upgrade entries are ten int32 as well.
template <typename E, typename V>
void VisitEntryAfterId(E& e, V& v) {
    if constexpr (requires { e.memorizeDelay; }) {
        v.value("memorizeDelay", e.memorizeDelay);
        v.value("mana", e.mana);
        v.value("magicStyleA", e.magicStyleA);
        v.value("magicStyleB", e.magicStyleB);
    } else {
        v.value("castSteel", e.castSteel);
        v.value("castGold", e.castGold);
        v.value("castMana", e.castMana);
        v.value("upgradeSpeed", e.upgradeSpeed);
    }
    v.value("reserved1", e.reserved1);
    v.value("reserved2", e.reserved2);
    v.value("reserved3", e.reserved3);
    v.value("reserved4", e.reserved4);
    v.value("reserved5", e.reserved5);
}

// The first 34 bytes of an object-type record: everything but the build percent.
template <typename O, typename V>
void VisitObjectTypeHead(O& o, V& v) {
    v.value("attribute", o.attribute);
    v.value("sizeClass", o.sizeClass);
    v.array("landPercent", o.landPercent);
    v.array("airPercent", o.airPercent);
}

// Whole entries and records of the magic file's tables, as their JSON form shows them.
template <typename E, typename V>
void VisitMagicEntry(E& e, V& v) {
    v.value("magicId", e.magicId);
    VisitEntryAfterId(e, v);
}
template <typename E, typename V>
void VisitUpgradeEntry(E& e, V& v) {
    v.value("upgradeId", e.upgradeId);
    VisitEntryAfterId(e, v);
}
template <typename E, typename V>
void VisitAbilityEntry(E& e, V& v) {
    v.value("abilityId", e.abilityId);
    VisitEntryAfterId(e, v);
}
template <typename O, typename V>
void VisitObjectType(O& o, V& v) {
    VisitObjectTypeHead(o, v);
    v.value("buildPercent", o.buildPercent);
}

template <typename B, typename V>
void VisitButton(B& b, V& v) {
    v.value("buttonIndexId", b.buttonIndexId);
    v.value("imageIndex", b.imageIndex);
    v.value("command", b.command);
    v.value("operand", b.operand);
    v.value("cmdHotkey", b.cmdHotkey);
    v.text("cmdInfo", b.cmdInfo);
    v.text("needUpgrade", b.needUpgrade);
    v.text("cmdKanInfo", b.cmdKanInfo);
    v.value("gold", b.gold);
    v.value("tree", b.tree);
    v.value("stone", b.stone);
    v.value("manaPoint", b.manaPoint);
    v.array("reserved", b.reserved);
    v.value("condition1", b.condition1);
    v.value("compareOp1", b.compareOp1);
    v.value("value1", b.value1);
    v.value("joinOp1", b.joinOp1);
    v.value("condition2", b.condition2);
    v.value("compareOp2", b.compareOp2);
    v.value("value2", b.value2);
    v.value("joinOp2", b.joinOp2);
    v.value("condition3", b.condition3);
    v.value("compareOp3", b.compareOp3);
    v.value("value3", b.value3);
    v.value("joinOp3", b.joinOp3);
    v.value("condition4", b.condition4);
    v.value("compareOp4", b.compareOp4);
    v.value("value4", b.value4);
    v.value("upgradeDelayTime", b.upgradeDelayTime);
    v.value("upgradeCost", b.upgradeCost);
    v.array("reserved2", b.reserved2);
}

}  // namespace vud::fields
