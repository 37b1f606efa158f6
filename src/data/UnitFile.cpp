#include "data/UnitFile.h"

#include <cstring>
#include <fstream>

#include "data/FieldStreams.h"
#include "data/FileIo.h"
#include "data/RecordFields.h"

namespace vud {
namespace {

using fields::Reading;
using fields::Writing;

constexpr std::size_t kHeaderSize = 32;
constexpr std::size_t kGradeSizeV5 = 360;

// A version 5 grade (360 bytes): the three groups of four are stored as their first value only;
// reading one sets the other three to 0.
struct ReadingVersion5 : Reading {
    void group(const char*, std::int32_t (&values)[4]) {
        if (r.readI32(values[0])) values[1] = values[2] = values[3] = 0;
    }
};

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
    Writing v{w};
    w.bytes(kUnitFileHeader, kHeaderSize);
    w.i32(kUnitFileVersion);
    const int grades = fields::WriteCount(rec.numberOfGrade, kMaxGrades);
    const int levels = fields::WriteCount(rec.numberOfLevel, kMaxLevels);
    const int commands = fields::WriteCount(rec.commandCount, kMaxListEntries);
    const int subMenus = fields::WriteCount(rec.subMenuCount, kMaxListEntries);
    w.i32(rec.characterId);
    v.text("characterName", rec.characterName);
    v.text("charHanName", rec.charHanName);
    v.text("charKanName", rec.charKanName);
    w.i32(rec.nation);
    w.i32(grades);
    w.i32(levels);
    w.i32(rec.objectStyle);
    w.i32(rec.powerGage);
    w.i32(rec.powerGageDelta);
    w.i32(rec.objectStyleLayer);
    w.i32(rec.attackStyle);
    w.i32(rec.useManaFlag);
    w.i32(rec.load);
    w.i32(rec.farmNum);
    v.array("reserved", rec.reserved);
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

ReadReport DecodeUnitFile(std::span<const std::uint8_t> data, CharacterRecord& rec,
                          int layoutVersion) {
    ReadReport report;
    report.opened = true;
    const bool old = layoutVersion == kOldUnitFileVersion;
    ByteReader r(data);
    Reading v{r};
    r.field("header");
    r.skip(kHeaderSize);
    r.field("version");
    r.skip(4);
    r.field("characterId");
    v.value("characterId", rec.characterId);
    r.field("names");
    v.text("characterName", rec.characterName);
    v.text("charHanName", rec.charHanName);
    v.text("charKanName", rec.charKanName);
    r.field("nation");
    v.value("nation", rec.nation);
    auto gradePlan =
        fields::ReadCount(r, rec.numberOfGrade, kMaxGrades, "numberOfGrade", report, false);
    auto levelPlan =
        fields::ReadCount(r, rec.numberOfLevel, kMaxLevels, "numberOfLevel", report, false);
    r.field("common fields");
    v.value("objectStyle", rec.objectStyle);
    v.value("powerGage", rec.powerGage);
    v.value("powerGageDelta", rec.powerGageDelta);
    v.value("objectStyleLayer", rec.objectStyleLayer);
    v.value("attackStyle", rec.attackStyle);
    v.value("useManaFlag", rec.useManaFlag);
    if (old) {
        rec.load = 1;
        rec.farmNum = 1;
    } else {
        v.value("load", rec.load);
        v.value("farmNum", rec.farmNum);
    }
    r.field("reserved");
    v.array("reserved", rec.reserved);
    r.field("grades");
    for (int i = 0; i < gradePlan.read; ++i) {
        if (old) {
            ReadingVersion5 v5{{r}};
            fields::VisitGrade(rec.grades[i], v5);
        } else {
            fields::VisitGrade(rec.grades[i], v);
        }
    }
    fields::SkipEntries(r, gradePlan.skip, old ? kGradeSizeV5 : sizeof(GradeRecord));
    r.field("levels");
    for (int i = 0; i < levelPlan.read; ++i) fields::VisitLevel(rec.levels[i], v);
    fields::SkipEntries(r, levelPlan.skip, sizeof(LevelRecord));
    ReadList(r, rec.commandCount, rec.commandReserved, rec.commandButtonIndex, "commandCount",
             report);
    ReadList(r, rec.subMenuCount, rec.subMenuReserved, rec.subMenuButtonIndex, "subMenuCount",
             report);
    r.reportEnd(report);
    return report;
}

SaveResult SaveUnitFile(const std::filesystem::path& path, const CharacterRecord& record) {
    auto bytes = EncodeUnitFile(record);
    return CommitFile(path, bytes);
}

ReadReport LoadUnitFile(const std::filesystem::path& path, CharacterRecord& record) {
    return ReadFileThen(path, [&](auto data) { return DecodeUnitFile(data, record); });
}

ReadReport LoadOldUnitFile(const std::filesystem::path& path, CharacterRecord& record) {
    return ReadFileThen(
        path, [&](auto data) { return DecodeUnitFile(data, record, kOldUnitFileVersion); });
}

std::int32_t ReadFileVersion(std::span<const std::uint8_t> data) {
    ByteReader r(data);
    std::int32_t version = -1;
    if (!r.skip(kHeaderSize) || !r.readI32(version)) return -1;
    return version;
}

std::int32_t ReadFileVersion(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return -1;
    std::uint8_t head[kHeaderSize + 4];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (in.gcount() != static_cast<std::streamsize>(sizeof head)) return -1;
    return ReadFileVersion(std::span<const std::uint8_t>(head, sizeof head));
}

}  // namespace vud
