/*
 * Converts a unit record to the bytes of a unit file and back. Both directions send the same field
 * visitors through the record, with a writing or a reading object, so the order of fields is set
 * in one place. The common fields come first because they hold the counts of the grades and levels
 * that follow; the command and submenu lists close the file. Reading also handles the older
 * layout, while writing produces only the current one.
 */
#include "data/UnitFile.h"

#include <cstring>
#include <string>
#include <vector>

#include "data/FieldStreams.h"
#include "data/RecordFields.h"

namespace vud {
namespace {

using fields::CountPlan;
using fields::Reading;
using fields::Writing;

constexpr std::size_t kHeaderSize = 32;
// Used to step over surplus grades of the older layout, so it must equal the bytes that one grade
// takes when read through ReadingVersion5.
constexpr std::size_t kGradeSizeV5 = 360;

// A version 5 grade (360 bytes): the three groups of four are stored as their first value only;
// reading one sets the other three to 0.
struct ReadingVersion5 : Reading {
    // The other three values are cleared only if the first could be read; at the end of the data
    // they keep what they held.
    void group(const char*, std::int32_t (&values)[4]) {
        if (r.readI32(values[0])) values[1] = values[2] = values[3] = 0;
    }
};

// The common fields: the counts as the number of entries written, load and farm number always.
struct WritingCommon : Writing {
    // The number written is the one WriteCount allows, not the raw field. EncodeUnitFile calls it
    // with the same fields for its loops, so count and entries agree.
    void count(const char*, std::int32_t n, int capacity) {
        w.i32(fields::WriteCount(n, capacity));
    }
    void notInVersion5(const char* name, std::int32_t x) { value(name, x); }
};

// The common fields, each named for the report of a file that ends early. The counts' plans are
// kept in the order they come: grades, then levels.
struct ReadingCommon : Reading {
    ReadReport& report;
    bool version5;
    // DecodeUnitFile picks the plans by position, so a change in the order of the counts among the
    // common fields must be followed there.
    std::vector<CountPlan> plans;

    void value(const char* name, std::int32_t& x) {
        r.field(name);
        Reading::value(name, x);
    }
    template <std::size_t N>
    void text(const char* name, char (&field)[N]) {
        r.field(name);
        Reading::text(name, field);
    }
    template <std::size_t N>
    void array(const char* name, std::int32_t (&xs)[N]) {
        r.field(name);
        Reading::array(name, xs);
    }
    void count(const char* name, std::int32_t& n, int capacity) {
        plans.push_back(fields::ReadCount(r, n, capacity, name, report, false));
    }
    // The older layout has neither load nor farm number: they start at 1, as in a new record.
    void notInVersion5(const char* name, std::int32_t& x) {
        // Nothing is taken from the data in this case, so the next field is read from the same
        // position.
        if (version5) {
            x = 1;
        } else {
            value(name, x);
        }
    }
};

// Reads a count, two reserved numbers and then the entries. Those the plan does not read into the
// array are still stepped over at 4 bytes each, because the next list begins right after them.
void ReadList(ByteReader& r, std::int32_t& count, std::int32_t (&reserved)[2],
              std::int32_t (&entries)[kMaxListEntries], const char* name, ReadReport& report) {
    auto plan = fields::ReadCount(r, count, kMaxListEntries, name, report, false);
    r.field(name);
    r.readI32(reserved[0]);
    r.readI32(reserved[1]);
    for (int i = 0; i < plan.read; ++i) r.readI32(entries[i]);
    fields::SkipEntries(r, plan.skip, 4);
}

}  // namespace

std::vector<std::uint8_t> EncodeUnitFile(const CharacterRecord& rec) {
    ByteWriter w;
    w.bytes(kUnitFileHeader, kHeaderSize);
    w.i32(kUnitFileVersion);
    WritingCommon common{{w}};
    fields::VisitUnitCommon(rec, common);
    // These limits must match the capacities given to the counts in the common fields, or the file
    // would announce a different number of entries than it holds.
    const int grades = fields::WriteCount(rec.numberOfGrade, kMaxGrades);
    const int levels = fields::WriteCount(rec.numberOfLevel, kMaxLevels);
    const int commands = fields::WriteCount(rec.commandCount, kMaxListEntries);
    const int subMenus = fields::WriteCount(rec.subMenuCount, kMaxListEntries);
    Writing v{w};
    for (int i = 0; i < grades; ++i) fields::VisitGrade(rec.grades[i], v);
    for (int i = 0; i < levels; ++i) fields::VisitLevel(rec.levels[i], v);
    w.i32(commands);
    v.array("commandReserved", rec.commandReserved);
    for (int i = 0; i < commands; ++i) w.i32(rec.commandButtonIndex[i]);
    w.i32(subMenus);
    v.array("subMenuReserved", rec.subMenuReserved);
    for (int i = 0; i < subMenus; ++i) w.i32(rec.subMenuButtonIndex[i]);
    return w.take();
}

// The version number in the data is stepped over, not consulted: the caller decides the layout
// through layoutVersion. Every step below must keep the file's order, as each part starts where
// the one before ended.
ReadReport DecodeUnitFile(std::span<const std::uint8_t> data, CharacterRecord& rec,
                          int layoutVersion) {
    ReadReport report;
    report.opened = true;
    const bool old = layoutVersion == kOldUnitFileVersion;
    ByteReader r(data);
    r.field("header");
    r.skip(kHeaderSize);
    r.field("version");
    r.skip(4);
    ReadingCommon common{{r}, report, old, {}};
    fields::VisitUnitCommon(rec, common);
    // at() throws if the visitor reported fewer than two counts, instead of reading past the
    // vector.
    const CountPlan gradePlan = common.plans.at(0);
    const CountPlan levelPlan = common.plans.at(1);
    Reading v{r};
    r.field("grades");
    for (int i = 0; i < gradePlan.read; ++i) {
        if (old) {
            ReadingVersion5 v5{{r}};
            fields::VisitGrade(rec.grades[i], v5);
        } else {
            fields::VisitGrade(rec.grades[i], v);
        }
    }
    // The entry size depends on the layout: two surplus grades of the older one are 720 bytes. A
    // wrong size here would shift the levels and both lists.
    fields::SkipEntries(r, gradePlan.skip, old ? kGradeSizeV5 : sizeof(GradeRecord));
    r.field("levels");
    for (int i = 0; i < levelPlan.read; ++i) fields::VisitLevel(rec.levels[i], v);
    // Levels have the same size in both layouts, so no choice is needed.
    fields::SkipEntries(r, levelPlan.skip, sizeof(LevelRecord));
    ReadList(r, rec.commandCount, rec.commandReserved, rec.commandButtonIndex, "commandCount",
             report);
    ReadList(r, rec.subMenuCount, rec.subMenuReserved, rec.subMenuButtonIndex, "subMenuCount",
             report);
    // Comes last, when all reads have been tried, so that the report covers the whole file.
    r.reportEnd(report);
    return report;
}

}  // namespace vud
