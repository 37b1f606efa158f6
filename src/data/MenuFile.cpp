/*
 * Turns a MenuTable into file bytes and back. Both directions pass the button records through
 * fields::VisitButton, so one field list serves reading and writing; the steps around it must keep
 * the same order in both functions.
 */
#include "data/MenuFile.h"

#include "data/FieldStreams.h"
#include "data/RecordFields.h"

namespace vud {
namespace {
constexpr std::size_t kHeaderSize = 32;
constexpr char kHeaderText[] = "Qov menu file";
}  // namespace

std::vector<std::uint8_t> EncodeMenuFile(const MenuTable& t) {
    ByteWriter w;
    fields::Writing v{w};
    w.bytes(kHeaderText, sizeof kHeaderText);
    // The text takes 14 bytes with its terminator, leaving 18 zeros. A text longer than 32 bytes
    // would wrap this unsigned difference.
    w.zeros(kHeaderSize - sizeof kHeaderText);
    w.i32(kMenuFileVersion);
    const int count = fields::WriteCount(t.buttonCount, kMaxButtons);
    w.i32(count);
    v.array("reserved", t.reserved);
    for (int i = 0; i < count; ++i) fields::VisitButton(t.buttons[i], v);
    return w.take();
}

ReadReport DecodeMenuFile(std::span<const std::uint8_t> data, MenuTable& t) {
    ReadReport report;
    report.opened = true;
    ByteReader r(data);
    fields::Reading v{r};
    r.field("header");
    r.skip(kHeaderSize);
    r.field("version");
    std::int32_t version = 0;
    if (r.readI32(version) && version != kMenuFileVersion) {
        report.add(
            ReadIssueKind::UnknownVersion, kHeaderSize,
            "unknown version " + std::to_string(version) + "; read with the version 2 layout");
    }
    // Taken before ReadCount moves on, so that an issue points at the count itself.
    std::size_t countAt = r.position();
    auto plan = fields::ReadCount(r, t.buttonCount, kMaxButtons, "buttonCount", report, true);
    // A count missing from the data is not corrected here. The plan is already made, so raising
    // the count does not change how many records are read.
    if (!r.endedEarly() && t.buttonCount < 1) {
        // The Button page needs at least one button to show.
        if (t.buttonCount == 0)
            report.add(ReadIssueKind::CountBelowMinimum, countAt, "buttonCount is 0; set to 1");
        t.buttonCount = 1;
    }
    r.field("reserved");
    v.array("reserved", t.reserved);
    r.field("buttons");
    for (int i = 0; i < plan.read; ++i) fields::VisitButton(t.buttons[i], v);
    fields::SkipEntries(r, plan.skip, sizeof(MenuButton));
    r.reportEnd(report);
    return report;
}

}  // namespace vud
