#include "data/MuaFile.h"

#include "data/FieldStreams.h"
#include "data/RecordFields.h"

namespace vud {
namespace {

using fields::Reading;
using fields::Writing;

constexpr std::size_t kHeaderSize = 32;
constexpr char kHeaderText[] = "Qov magic properties file";
constexpr std::size_t kEntrySize = 40;
constexpr std::size_t kOldAbilitySize = 28;
constexpr std::size_t kObjectTypeSize = 36;

struct Plans {
    fields::CountPlan magic, upgrade, ability, objectType;
};

// The head shared by both layouts: header text and version (not examined), then the counts in
// the file's order magic, upgrade, ability, object type. Negative counts are kept as read.
Plans ReadHead(ByteReader& r, MuaTable& t, ReadReport& report) {
    r.field("header");
    r.skip(kHeaderSize);
    r.field("version");
    r.skip(4);
    Plans p;
    p.magic = fields::ReadCount(r, t.magicCount, kMaxMagicEntries, "magicCount", report, true);
    p.upgrade =
        fields::ReadCount(r, t.upgradeCount, kMaxUpgradeEntries, "upgradeCount", report, true);
    p.ability =
        fields::ReadCount(r, t.abilityCount, kMaxAbilityEntries, "abilityCount", report, true);
    p.objectType = fields::ReadCount(r, t.objectTypeCount, kMaxObjectTypeRecords, "objectTypeCount",
                                     report, true);
    return p;
}

void ReadMagicAndUpgrades(ByteReader& r, MuaTable& t, const Plans& p) {
    Reading v{r};
    r.field("magic entries");
    for (int i = 0; i < p.magic.read; ++i) {
        v.value("magicId", t.magicEntries[i].magicId);
        fields::VisitEntryAfterId(t.magicEntries[i], v);
    }
    fields::SkipEntries(r, p.magic.skip, kEntrySize);
    r.field("upgrade entries");
    for (int i = 0; i < p.upgrade.read; ++i) {
        v.value("upgradeId", t.upgradeEntries[i].upgradeId);
        fields::VisitEntryAfterId(t.upgradeEntries[i], v);
    }
    fields::SkipEntries(r, p.upgrade.skip, kEntrySize);
}

}  // namespace

std::vector<std::uint8_t> EncodeMuaFile(const MuaTable& t) {
    ByteWriter w;
    Writing v{w};
    w.bytes(kHeaderText, sizeof kHeaderText);  // the text and its terminator
    w.zeros(kHeaderSize - sizeof kHeaderText);
    w.i32(kMuaFileVersion);
    // A negative count is written as it stands (it reads back the same way); one above the
    // capacity is written as the capacity, which is also the number of entries written.
    auto stored = [](std::int32_t count, int capacity) {
        return count > capacity ? capacity : count;
    };
    w.i32(stored(t.magicCount, kMaxMagicEntries));
    w.i32(stored(t.upgradeCount, kMaxUpgradeEntries));
    w.i32(stored(t.abilityCount, kMaxAbilityEntries));
    w.i32(stored(t.objectTypeCount, kMaxObjectTypeRecords));
    for (int i = 0; i < fields::WriteCount(t.magicCount, kMaxMagicEntries); ++i) {
        w.i32(t.magicEntries[i].magicId);
        fields::VisitEntryAfterId(t.magicEntries[i], v);
    }
    for (int i = 0; i < fields::WriteCount(t.upgradeCount, kMaxUpgradeEntries); ++i) {
        w.i32(t.upgradeEntries[i].upgradeId);
        fields::VisitEntryAfterId(t.upgradeEntries[i], v);
    }
    for (int i = 0; i < fields::WriteCount(t.abilityCount, kMaxAbilityEntries); ++i) {
        w.i32(t.abilityEntries[i].abilityId);
        fields::VisitEntryAfterId(t.abilityEntries[i], v);
    }
    for (int i = 0; i < fields::WriteCount(t.objectTypeCount, kMaxObjectTypeRecords); ++i) {
        fields::VisitObjectTypeHead(t.objectTypeRecords[i], v);
        w.i16(t.objectTypeRecords[i].buildPercent);
    }
    return w.take();
}

ReadReport DecodeMuaFile(std::span<const std::uint8_t> data, MuaTable& t, int layoutVersion) {
    const bool old = layoutVersion != kMuaFileVersion;
    ReadReport report;
    report.opened = true;
    ByteReader r(data);
    Reading v{r};
    Plans p = ReadHead(r, t, report);
    ReadMagicAndUpgrades(r, t, p);
    r.field("ability entries");
    for (int i = 0; i < p.ability.read; ++i) {
        AbilityEntry& e = t.abilityEntries[i];
        v.value("abilityId", e.abilityId);
        if (old) {
            // Older ability entries: ID, mana and the five reserved values; the delay and the two
            // magic styles keep what they held, and the ID what the file says.
            v.value("mana", e.mana);
            v.value("reserved1", e.reserved1);
            v.value("reserved2", e.reserved2);
            v.value("reserved3", e.reserved3);
            v.value("reserved4", e.reserved4);
            v.value("reserved5", e.reserved5);
        } else {
            // The ability IDs follow from the position, whatever the file says.
            e.abilityId = i + kFirstAbilityId;
            fields::VisitEntryAfterId(e, v);
        }
    }
    fields::SkipEntries(r, p.ability.skip, old ? kOldAbilitySize : kEntrySize);
    r.field("object-type records");
    for (int i = 0; i < p.objectType.read; ++i) {
        fields::VisitObjectTypeHead(t.objectTypeRecords[i], v);
        if (old) {
            // Bytes 34 and 35 carry no value in this layout; the build percent becomes 100.
            r.skip(2);
            t.objectTypeRecords[i].buildPercent = 100;
        } else {
            v.value("buildPercent", t.objectTypeRecords[i].buildPercent);
        }
    }
    fields::SkipEntries(r, p.objectType.skip, kObjectTypeSize);
    r.reportEnd(report);
    return report;
}

}  // namespace vud
