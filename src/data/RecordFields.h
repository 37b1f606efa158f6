#pragma once
// The field order of the records in their file layouts, written once and used both to read and to
// write. A visitor has i32(int32&), u32(uint32&), i16(int16&) and bytes(char*, size) overloads;
// the record may be const for writing.

#include <cstddef>
#include <type_traits>

#include "data/CharacterRecord.h"
#include "data/MenuTable.h"
#include "data/MuaTable.h"

namespace vud::fields {

template <typename V, typename T, std::size_t N>
void Each(V& v, T (&values)[N]) {
    for (auto& x : values) v.value(x);
}

// A grade as stored in a version 6 unit file: its exact 396-byte image.
template <typename G, typename V>
void VisitGrade(G& g, V& v) {
    v.bytes(g.imageFile, sizeof g.imageFile);
    v.bytes(g.gradeTitle, sizeof g.gradeTitle);
    v.value(g.charBigFace);
    v.value(g.charSmallFace);
    v.value(g.castGold);
    v.value(g.castSteel);
    v.value(g.castMana);
    v.value(g.castTime);
    v.value(g.aiType);
    v.value(g.hitPoint);
    v.value(g.visiblePoint);
    v.value(g.moveSpeed);
    Each(v, g.groundAttackPoint);
    Each(v, g.flyAttackPoint);
    v.value(g.firstGroundAttackDelay);
    v.value(g.firstFlyAttackDelay);
    v.value(g.groundAttackDelay);
    v.value(g.flyAttackDelay);
    v.value(g.groundAttackRange);
    v.value(g.flyAttackRange);
    Each(v, g.armorClass);
    v.value(g.defencePoint);
    v.value(g.defenceTime);
    v.value(g.damageRecharge);
    v.value(g.manaPoint);
    v.value(g.manaRecharge);
    Each(v, g.reserved);
    Each(v, g.speed);
    v.value(g.checkGroundAttackRange);
    v.value(g.createBaseManaPercent);
}

template <typename L, typename V>
void VisitLevel(L& l, V& v) {
    v.value(l.nextExp);
    v.value(l.addHp);
    v.value(l.addMp);
    v.value(l.addAttackPoint);
    v.value(l.addArmor);
}

// Magic and ability entries share their layout; upgrade entries are ten int32 as well.
template <typename E, typename V>
void VisitEntryAfterId(E& e, V& v) {
    if constexpr (requires { e.memorizeDelay; }) {
        v.value(e.memorizeDelay);
        v.value(e.mana);
        v.value(e.magicStyleA);
        v.value(e.magicStyleB);
    } else {
        v.value(e.castSteel);
        v.value(e.castGold);
        v.value(e.castMana);
        v.value(e.upgradeSpeed);
    }
    v.value(e.reserved1);
    v.value(e.reserved2);
    v.value(e.reserved3);
    v.value(e.reserved4);
    v.value(e.reserved5);
}

// The first 34 bytes of an object-type record: everything but the build percent.
template <typename O, typename V>
void VisitObjectTypeHead(O& o, V& v) {
    v.value(o.attribute);
    v.value(o.sizeClass);
    Each(v, o.landPercent);
    Each(v, o.airPercent);
}

template <typename B, typename V>
void VisitButton(B& b, V& v) {
    v.value(b.buttonIndexId);
    v.value(b.imageIndex);
    v.value(b.command);
    v.value(b.operand);
    v.value(b.cmdHotkey);
    v.bytes(b.cmdInfo, sizeof b.cmdInfo);
    v.bytes(b.needUpgrade, sizeof b.needUpgrade);
    v.bytes(b.cmdKanInfo, sizeof b.cmdKanInfo);
    v.value(b.gold);
    v.value(b.tree);
    v.value(b.stone);
    v.value(b.manaPoint);
    Each(v, b.reserved);
    v.value(b.condition1);
    v.value(b.compareOp1);
    v.value(b.value1);
    v.value(b.joinOp1);
    v.value(b.condition2);
    v.value(b.compareOp2);
    v.value(b.value2);
    v.value(b.joinOp2);
    v.value(b.condition3);
    v.value(b.compareOp3);
    v.value(b.value3);
    v.value(b.joinOp3);
    v.value(b.condition4);
    v.value(b.compareOp4);
    v.value(b.value4);
    v.value(b.upgradeDelayTime);
    v.value(b.upgradeCost);
    Each(v, b.reserved2);
}

}  // namespace vud::fields
