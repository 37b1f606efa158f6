/*
 * Reads an icon file into a linked list of groups with linked frames, and finds and expands single
 * frames again. Loading goes through DecodeSprites, which takes the group headers first and then,
 * in the same order, the groups' offsets and data. Frames are planned on the calling thread and
 * handed to the pipeline as jobs, which Finish gathers into the report. A count above its limit is
 * cut, but the file's own count still decides how many bytes are stepped over, so that later
 * fields are read from the right place.
 */
#include "data/SpriteFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

#include "data/FileIo.h"
#include "data/LeStream.h"
#include "data/SpriteLoaderPipeline.h"
#include "data/SpriteRle.h"

namespace vud {

using loader::GroupFrames;
using loader::GroupJob;
using loader::GroupPipeline;

SpriteGroup::~SpriteGroup() {
    SpriteFrame* f = firstFrame;
    while (f) {
        std::unique_ptr<SpriteFrame> owned(f);
        // The link is read while owned still holds the frame, which is deleted at the end of each
        // pass.
        f = f->next;
    }
}

SpriteGroup* SpriteGroupList::AppendSpriteGroup(std::unique_ptr<SpriteGroup> owned) {
    if (!owned) return nullptr;
    SpriteGroup* group = owned.release();
    group->prev = lastGroup;
    group->next = nullptr;
    // Hand in a group without frames: these pointers are overwritten, not freed. The index is
    // reset as well, so a caller sets it after this call.
    group->firstFrame = group->lastFrame = nullptr;
    group->index = 0;
    std::fill(std::begin(group->tableA), std::end(group->tableA), std::uint16_t{0});
    std::fill(std::begin(group->tableB), std::end(group->tableB), std::uint16_t{0});
    std::fill(std::begin(group->tableC), std::end(group->tableC), std::uint16_t{0});
    std::fill(std::begin(group->tableD), std::end(group->tableD), std::uint8_t{0});
    if (lastGroup)
        lastGroup->next = group;
    else
        firstGroup = group;
    lastGroup = group;
    return group;
}

void SpriteGroupList::RemoveSpriteGroup(SpriteGroup* group) {
    if (!group) return;
    // The search compares addresses only, so a group of another list is turned away before its
    // links are touched.
    SpriteGroup* g = firstGroup;
    while (g && g != group) g = g->next;
    if (!g) return;
    if (group->prev)
        group->prev->next = group->next;
    else
        firstGroup = group->next;
    if (group->next)
        group->next->prev = group->prev;
    else
        lastGroup = group->prev;
    std::unique_ptr<SpriteGroup> owned(group);  // frees the frames with it
    --spriteGroupCount;
}

void SpriteGroupList::FreeSpriteGroups() {
    while (firstGroup) RemoveSpriteGroup(firstGroup);
    // Appending does not count, so the removals can leave the count wrong: two groups appended to
    // a list with count 0 would leave -2.
    spriteGroupCount = 0;
}

SpriteFrame* AppendSpriteFrame(SpriteGroup& group, std::unique_ptr<SpriteFrame> owned) {
    if (!owned) return nullptr;
    SpriteFrame* frame = owned.release();
    frame->prev = group.lastFrame;
    frame->next = nullptr;
    frame->x = 0;
    if (group.lastFrame)
        group.lastFrame->next = frame;
    else
        group.firstFrame = frame;
    group.lastFrame = frame;
    return frame;
}

void FreeStreamBlock::operator()(std::uint8_t* block) const {
    // Blocks must come from malloc or its relatives, not from new[].
    std::free(block);
}

void BuildSpriteFrames(SpriteGroup& group, std::span<const std::uint16_t> data,
                       std::span<const std::int32_t> offsets, ReadReport* report,
                       std::uint64_t dataFileOffset, std::int64_t* pixelBudget) {
    // The same steps as in the loader, for one group and without a pipeline. Plan needs only the
    // number of words, Pack the words themselves.
    GroupFrames frames;
    frames.Plan(group, data.size(), offsets, report, dataFileOffset, pixelBudget);
    frames.Pack(group, data);
    frames.Report(report, group, dataFileOffset);
}

namespace {

// Reads a count, reporting and limiting it to [0, limit].
std::int32_t LimitCount(std::int32_t value, std::int32_t limit, std::uint64_t offset,
                        const std::string& what, ReadReport& report) {
    // A frame count of 250 with limit 200 gives 200 and one issue. The caller keeps the file's own
    // value where it must pass over the rest.
    if (value < 0) {
        report.add(ReadIssueKind::CountNegative, offset,
                   what + " " + std::to_string(value) + " is negative; 0 was used");
        return 0;
    }
    if (value > limit) {
        report.add(ReadIssueKind::CountAboveCapacity, offset,
                   what + " " + std::to_string(value) + " is above " + std::to_string(limit) +
                       "; " + std::to_string(limit) + " was used");
        return limit;
    }
    return value;
}

// Reads n 16-bit entries of which the first `keep` are stored.
void ReadTable16(ByteReader& in, std::uint16_t* table, std::int32_t n, std::int32_t keep) {
    // keep must not exceed n, or the skip length would wrap to a huge value. With n 250 and keep
    // 200, 200 entries are stored and 100 bytes skipped.
    for (std::int32_t i = 0; i < keep; ++i) in.readU16(table[i]);
    in.skip(2 * static_cast<std::size_t>(n - keep));
}

}  // namespace

ReadReport SpriteGroupList::LoadSpriteFile(const std::filesystem::path& path) {
    // The file is read group by group rather than whole: what it holds is in memory only once,
    // as the packed streams.
    FileByteSource file;
    std::string error;
    // Empties the list, so that a failed load does not leave the groups of an earlier file. error
    // is captured by reference and holds the text of the call that failed.
    auto notRead = [&] {
        FreeSpriteGroups();
        ReadReport report;
        report.opened = false;
        report.openError = error;
        return report;
    };
    if (!file.open(path, &error)) return notRead();
    if (!file.size()) {
        // A pipe or a device: its length shows once it is read.
        auto bytes = ReadRest(file, &error);
        return bytes ? DecodeSpriteFile(*bytes) : notRead();
    }
    ByteReader in(file, *file.size());
    ReadReport report = DecodeSprites(in);
    // A read error on the way leaves opened true: the groups decoded so far stay, and this issue
    // gives the reason.
    if (!file.error().empty())
        report.add(ReadIssueKind::EndsEarly, in.endedAt(),
                   "reading stopped at byte " + std::to_string(in.endedAt()) + ": " + file.error());
    return report;
}

ReadReport SpriteGroupList::DecodeSpriteFile(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    return DecodeSprites(in);
}

ReadReport SpriteGroupList::DecodeSprites(ByteReader& in) {
    FreeSpriteGroups();
    ReadReport report;
    report.opened = true;
    in.field("header");
    in.skip(32);
    in.skip(4);
    in.field("group count");
    std::int32_t fileGroups = 0;
    // Taken before the read, so that an issue points at the field itself and not behind it.
    const std::uint64_t countAt = in.position();
    in.readI32(fileGroups);
    const std::int32_t groups =
        LimitCount(fileGroups, kMaxSpriteGroups, countAt, "group count", report);
    spriteGroupCount = groups;

    std::vector<std::int32_t> fileFrameCounts;  // as the file states them, for the offsets' size
    for (std::int32_t i = 0; i < groups; ++i) {
        // Every counted group is created even when the data ends among the headers; the fields
        // that could not be read stay 0.
        SpriteGroup* g = AppendSpriteGroup(std::make_unique<SpriteGroup>());
        g->index = i;
        const std::string name = "group " + std::to_string(i);
        in.field("group header");
        std::uint64_t at = in.position();
        std::int32_t frames = 0;
        in.readI32(frames);
        g->frameCount = LimitCount(frames, kMaxSpriteFrames, at, name + " frame count", report);
        fileFrameCounts.push_back(std::max(frames, std::int32_t{0}));
        at = in.position();
        std::int32_t n = 0;
        in.readI32(n);
        g->tableLength = LimitCount(n, kMaxSpriteTable, at, name + " table length", report);
        // Only now, after the negative value was reported, is n raised to 0. From here n is at
        // least tableLength, which the skips below rely on.
        n = std::max(n, std::int32_t{0});
        in.readU16(g->width);
        in.readU16(g->height);
        for (auto& w : g->infoWords) in.readU16(w);
        in.readBytes(g->blockA, sizeof g->blockA);
        in.readBytes(g->blockB, sizeof g->blockB);
        in.field("group tables");
        // The tables lie in the order A, C, D, B, each n entries long, so each surplus must be
        // skipped before the next table starts.
        ReadTable16(in, g->tableA, n, g->tableLength);
        ReadTable16(in, g->tableC, n, g->tableLength);
        in.readBytes(g->tableD, static_cast<std::size_t>(g->tableLength));
        in.skip(static_cast<std::size_t>(n - g->tableLength));
        ReadTable16(in, g->tableB, n, g->tableLength);
        in.readBytes(g->blockC, sizeof g->blockC);
    }
    // Headers of groups beyond the limit are passed over so that the data blocks are found.
    for (std::int32_t i = groups; i < fileGroups && !in.endedEarly(); ++i) {
        in.skip(4);
        std::int32_t n = 0;
        in.readI32(n);
        // 52 bytes are width, height, infoWords, blockA and blockB (2 + 2 + 8 + 20 + 20); an entry
        // takes 7 bytes over the four tables (2 + 2 + 1 + 2), and blockC takes 40. With n 10 that
        // is 162 bytes.
        in.skip(52 + 7 * static_cast<std::size_t>(std::max(n, std::int32_t{0})) + 40);
    }
    in.field("value after the group headers");
    in.skip(4);

    // One budget for the whole file. Plan draws on it in file order on this thread, so which
    // frames go without streams does not depend on the number of threads.
    std::int64_t pixelBudget = kMaxSpritePixelsTotal;
    GroupPipeline pipeline(loaderThreads);
    std::vector<std::int32_t> offsets;  // of one group, used while it is planned
    for (SpriteGroup* g = firstGroup; g; g = g->next) {
        GroupJob& job = pipeline.NewJob(g);
        offsets.clear();
        const std::string name = "group " + std::to_string(g->index);
        in.field("group data length");
        std::int32_t d = 0;
        const std::uint64_t at = in.position();
        if (in.readI32(d) && d < 0) {
            // Goes into the job's report, where Plan puts its issues too, so that those of one
            // group stay together.
            job.report.add(ReadIssueKind::CountNegative, at,
                           name + " data length " + std::to_string(d) + " is negative; 0 was used");
            d = 0;
        }
        in.field("frame offsets");
        for (std::int32_t i = 0; i < g->frameCount; ++i) {
            std::int32_t offset = 0;
            // offsets may end up shorter than frameCount; the frames without an offset get no
            // streams.
            if (!in.readI32(offset)) break;
            offsets.push_back(offset);
        }
        // A frame count limited to 200: the offsets of the frames beyond are passed over.
        const std::int32_t fileFrames = fileFrameCounts[static_cast<std::size_t>(g->index)];
        if (fileFrames > g->frameCount)
            in.skip(4 * static_cast<std::size_t>(fileFrames - g->frameCount));
        in.field("group data");
        job.dataAt = in.position();
        // The stated length is limited by what is left before room is made for it: a length of a
        // billion words with 1000 bytes left gives 500.
        const std::size_t words =
            std::min<std::size_t>(static_cast<std::size_t>(d), in.remaining() / 2);
        // The data is read into a buffer that is not cleared first.
        pipeline.GiveDataRoom(job, words);
        // A file that shrinks while it is read gives less: its frames are then left empty.
        job.words = in.readU16s(job.data.get(), words) ? words : 0;
        // words is below d only where the data ends, so this skip asks for more than is left.
        if (words < static_cast<std::size_t>(d)) in.skip(2 * (static_cast<std::size_t>(d) - words));
        // Must come before Submit and within this pass: offsets is cleared for the next group, and
        // the budget left over is what that group may use.
        job.frames.Plan(*g, job.words, offsets, &job.report, job.dataAt, &pixelBudget);
        pipeline.Submit(job);
    }
    pipeline.Finish(report);
    in.reportEnd(report);
    return report;
}

int SpriteIconCount(const SpriteGroup* firstGroup) {
    int count = 0;
    // Frames without streams count too, so a damaged frame does not shift the numbers of the icons
    // after it.
    ForEachSpriteIcon(firstGroup, [&](int, const SpriteGroup&, SpriteFrame&) {
        ++count;
        return true;
    });
    return count;
}

SpriteFrame* SpriteFrameByIconIndex(const SpriteGroup* firstGroup, int iconIndex) {
    SpriteFrame* found = nullptr;
    // No icon has a negative index; without this the whole list would be walked for nothing.
    if (iconIndex < 0) return nullptr;
    ForEachSpriteIcon(firstGroup, [&](int index, const SpriteGroup&, SpriteFrame& frame) {
        if (index != iconIndex) return true;
        found = &frame;
        return false;
    });
    return found;
}

void UnpackSpriteFrame(const SpriteFrame& frame, std::vector<std::uint16_t>& pixels,
                       std::vector<std::uint8_t>& alpha) {
    // A negative side would turn into a huge size in the conversion below.
    const int width = std::max(frame.width, 0);
    const int height = std::max(frame.height, 0);
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Clearing first makes every pixel that no row reaches transparent, also when the streams stop
    // early.
    pixels.assign(n, 0);
    alpha.assign(n, 0);
    if (!frame.packedPixels || !frame.packedAlpha) return;
    const std::uint16_t* p = frame.packedPixels.get();
    const std::uint8_t* a = frame.packedAlpha.get();
    const std::uint16_t* pEnd = p + frame.packedPixelWords;
    const std::uint8_t* aEnd = a + frame.packedAlphaBytes;
    // Both streams advance by one row per pass, each by the units its row took up. The loop stops
    // when either has fewer than 3 units left. Row 2 of a frame 10 pixels wide is written from
    // index 20.
    for (int r = 0; r < height && pEnd - p >= 3 && aEnd - a >= 3; ++r) {
        const std::size_t w = static_cast<std::size_t>(width);
        p += UnpackPixelRow(p, pixels.data() + w * static_cast<std::size_t>(r), width);
        a += UnpackAlphaRow(a, alpha.data() + w * static_cast<std::size_t>(r), width);
    }
}

}  // namespace vud
