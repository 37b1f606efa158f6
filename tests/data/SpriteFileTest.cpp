// The icon file: loading, the group list, icon indices, the writer, and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "data/DibBuffer.h"
#include "data/LeStream.h"
#include "data/SpriteFile.h"
#include "data/SpriteRle.h"
#include "data/SpriteWriter.h"
#include "support/PlainPacking.h"
#include "support/TempDir.h"
#include "support/TestInputs.h"

namespace vud::test {
namespace {

using Words = std::vector<std::uint16_t>;
using Bytes = std::vector<std::uint8_t>;

// An icon with opaque, transparent and soft parts that differs with `seed`.
SpriteImage MakeImage(int width, int height, int seed) {
    SpriteImage image;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The distance counts steps across plus steps down from the centre. In a 16 x 16
            // image, distances 0 to 4 are opaque, 5 to 7 soft and the rest transparent. The soft
            // weight lies between 60 and 159, so it never turns into 0 or 255.
            const int d = std::abs(x - width / 2) + std::abs(y - height / 2);
            std::uint8_t a = d < width / 3   ? 255
                             : d < width / 2 ? static_cast<std::uint8_t>(60 + seed % 100)
                                             : 0;
            // Puts soft columns into the opaque part, which breaks up long runs of opacity 255.
            if ((x + seed) % 5 == 0 && a == 255) a = 200;
            image.alpha.push_back(a);
            // A transparent pixel has the value 0, because that is what a pixel without data
            // unpacks to, and the comparisons cover pixels under zero opacity too. Bit 15 is set
            // on the diagonal to show that it survives.
            image.pixels.push_back(a ? static_cast<std::uint16_t>((seed * 7 + x) % 32 << 10 |
                                                                  y % 32 << 5 | seed % 32 |
                                                                  (x == y ? 0x8000 : 0))
                                     : 0);
        }
    return image;
}

SpriteGroupImages MakeGroup(int width, int height, int frames, int seed) {
    SpriteGroupImages g;
    g.width = static_cast<std::uint16_t>(width);
    g.height = static_cast<std::uint16_t>(height);
    // Frame f is MakeImage with seed + f, so a test can rebuild the expected image of any frame
    // from the group's seed.
    for (int f = 0; f < frames; ++f) g.frames.push_back(MakeImage(width, height, seed + f));
    // Gives 3 to 6 table entries depending on the seed; seed 7 gives 3 + 3 = 6. The tables start
    // from different bases, so two tables swapped on the way would not compare equal.
    for (int i = 0; i < 3 + seed % 4; ++i) {
        g.tableA.push_back(static_cast<std::uint16_t>(100 + i + seed));
        g.tableB.push_back(static_cast<std::uint16_t>(200 + i));
        g.tableC.push_back(static_cast<std::uint16_t>(300 + i));
        g.tableD.push_back(static_cast<std::uint8_t>(i * 3));
    }
    g.infoWords = {1, 2, static_cast<std::uint16_t>(seed), 4};
    // The marks sit at different positions in the three blocks, so a swapped or shifted block is
    // noticed.
    g.blockA[0] = 0xA0;
    g.blockB[19] = 0xB1;
    g.blockC[39] = static_cast<std::uint8_t>(seed);
    return g;
}

std::vector<SpriteGroup*> Groups(const SpriteGroupList& list) {
    // Follows the links and ignores spriteGroupCount, which lets tests check the count against the
    // list itself. The pointers stay owned by the list and must not outlive it.
    std::vector<SpriteGroup*> v;
    for (SpriteGroup* g = list.firstGroup; g; g = g->next) v.push_back(g);
    return v;
}

int FrameCount(const SpriteGroup& g) {
    // Counts by the links, independently of the frameCount field.
    int n = 0;
    for (const SpriteFrame* f = g.firstFrame; f; f = f->next) ++n;
    return n;
}

void ExpectFrameIs(const SpriteFrame& frame, const SpriteImage& image) {
    Words pixels;
    Bytes alpha;
    // The loaded frame holds packed streams, so it is unpacked before being compared with the
    // plain image.
    UnpackSpriteFrame(frame, pixels, alpha);
    EXPECT_EQ(pixels, image.pixels);
    EXPECT_EQ(alpha, image.alpha);
}

TEST(SpriteFile, WriterAndLoaderRoundTrip) {
    const std::vector<SpriteGroupImages> groups = {MakeGroup(16, 16, 3, 1), MakeGroup(33, 21, 2, 7),
                                                   MakeGroup(64, 64, 4, 12)};
    test::TempDir dir;
    ASSERT_TRUE(SaveSpriteFile(dir / "MenuIcon.ure", groups));
    SpriteGroupList list;
    const ReadReport report = list.LoadSpriteFile(dir / "MenuIcon.ure");
    EXPECT_TRUE(report.clean()) << (report.issues.empty() ? "" : report.issues[0].message);
    ASSERT_EQ(list.spriteGroupCount, 3);
    const auto loaded = Groups(list);
    ASSERT_EQ(loaded.size(), 3u);
    // The tail pointer is kept separately from the links and has to name the group the walk ends
    // at.
    EXPECT_EQ(list.lastGroup, loaded[2]);
    for (std::size_t i = 0; i < 3; ++i) {
        const SpriteGroup& g = *loaded[i];
        const SpriteGroupImages& src = groups[i];
        EXPECT_EQ(g.index, static_cast<int>(i));
        EXPECT_EQ(g.width, src.width);
        EXPECT_EQ(g.height, src.height);
        EXPECT_EQ(g.frameCount, static_cast<int>(src.frames.size()));
        ASSERT_EQ(g.tableLength, static_cast<int>(src.tableA.size()));
        EXPECT_TRUE(std::equal(src.tableA.begin(), src.tableA.end(), g.tableA));
        EXPECT_TRUE(std::equal(src.tableB.begin(), src.tableB.end(), g.tableB));
        EXPECT_TRUE(std::equal(src.tableC.begin(), src.tableC.end(), g.tableC));
        EXPECT_TRUE(std::equal(src.tableD.begin(), src.tableD.end(), g.tableD));
        EXPECT_EQ(g.tableA[g.tableLength], 0);  // entries beyond the length stay cleared
        EXPECT_TRUE(std::equal(src.infoWords.begin(), src.infoWords.end(), g.infoWords));
        EXPECT_TRUE(std::equal(src.blockA.begin(), src.blockA.end(), g.blockA));
        EXPECT_TRUE(std::equal(src.blockB.begin(), src.blockB.end(), g.blockB));
        EXPECT_TRUE(std::equal(src.blockC.begin(), src.blockC.end(), g.blockC));
        int f = 0;
        // Walks the links while f counts along; the check after the loop ties the number of linked
        // frames to frameCount.
        for (const SpriteFrame* frame = g.firstFrame; frame; frame = frame->next, ++f) {
            EXPECT_EQ(frame->width, src.width);
            EXPECT_EQ(frame->height, src.height);
            EXPECT_EQ(frame->prev, f == 0 ? nullptr : frame->prev);
            ExpectFrameIs(*frame, src.frames[static_cast<std::size_t>(f)]);
        }
        EXPECT_EQ(f, g.frameCount);
    }
}

TEST(SpriteFile, IconIndicesRunAcrossGroupsAndSkipEmptyGroups) {
    // The groups have 3, 0 and 2 frames, so icons 0 to 2 belong to group 0 and icons 3 and 4 to
    // group 2.
    const std::vector<SpriteGroupImages> groups = {MakeGroup(8, 8, 3, 1), MakeGroup(8, 8, 0, 2),
                                                   MakeGroup(12, 10, 2, 3)};
    SpriteGroupList list;
    EXPECT_TRUE(list.DecodeSpriteFile(EncodeSpriteFile(groups)).clean());
    const auto g = Groups(list);
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[1]->frameCount, 0);
    EXPECT_EQ(g[1]->firstFrame, nullptr);
    EXPECT_EQ(SpriteIconCount(list.firstGroup), 5);
    EXPECT_EQ(SpriteFrameByIconIndex(list.firstGroup, 0), g[0]->firstFrame);
    EXPECT_EQ(SpriteFrameByIconIndex(list.firstGroup, 2), g[0]->lastFrame);
    EXPECT_EQ(SpriteFrameByIconIndex(list.firstGroup, 3), g[2]->firstFrame);
    EXPECT_EQ(SpriteFrameByIconIndex(list.firstGroup, 4), g[2]->lastFrame);
    EXPECT_EQ(SpriteFrameByIconIndex(list.firstGroup, 5), nullptr);
    EXPECT_EQ(SpriteFrameByIconIndex(list.firstGroup, -1), nullptr);
    ExpectFrameIs(*SpriteFrameByIconIndex(list.firstGroup, 4), groups[2].frames[1]);
    std::vector<int> seen;
    ForEachSpriteIcon(list.firstGroup, [&](int index, const SpriteGroup& group, SpriteFrame&) {
        // Packs both numbers into one value: 32 is icon 3 in group 2. The jump from 20 to 32 shows
        // the empty group being skipped without using up an index.
        seen.push_back(index * 10 + group.index);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<int>{0, 10, 20, 32, 42}));
}

TEST(SpriteFile, NoGroupsAndMissingFile) {
    SpriteGroupList list;
    EXPECT_TRUE(list.DecodeSpriteFile(EncodeSpriteFile({})).clean());
    EXPECT_EQ(list.spriteGroupCount, 0);
    EXPECT_EQ(list.firstGroup, nullptr);
    EXPECT_EQ(SpriteIconCount(list.firstGroup), 0);

    test::TempDir dir;
    // Fills the list first, so that the failed load below has something to remove. A missing file
    // must leave an empty list, not the earlier groups.
    list.DecodeSpriteFile(EncodeSpriteFile(std::vector{MakeGroup(4, 4, 1, 0)}));
    const ReadReport report = list.LoadSpriteFile(dir / "none.ure");
    EXPECT_FALSE(report.opened);
    EXPECT_FALSE(report.openError.empty());
    EXPECT_EQ(list.firstGroup, nullptr);
    EXPECT_EQ(list.spriteGroupCount, 0);
}

TEST(SpriteGroupList, AppendAndRemoveKeepTheLinks) {
    SpriteGroupList list;
    // These pointers only observe; ownership moves to the list with each append. A pointer is not
    // used again once its group has been removed.
    SpriteGroup* g[4];
    for (int i = 0; i < 4; ++i) {
        auto group = std::make_unique<SpriteGroup>();
        group->tableA[5] = 9;  // cleared when appended
        g[i] = list.AppendSpriteGroup(std::move(group));
        // Group i gets i frames, so the groups range from none to three.
        for (int f = 0; f < i; ++f) AppendSpriteFrame(*g[i], std::make_unique<SpriteFrame>());
    }
    EXPECT_EQ(g[0]->tableA[5], 0);
    EXPECT_EQ(list.spriteGroupCount, 0);  // appending does not count
    // Set by hand because appending leaves it alone, while each removal of a listed group lowers
    // it by one.
    list.spriteGroupCount = 4;
    EXPECT_EQ(FrameCount(*g[3]), 3);
    // With three frames, two steps back from the last reach the first.
    EXPECT_EQ(g[3]->lastFrame->prev->prev, g[3]->firstFrame);

    // This group was never linked. Removing it, or null, must change neither the links nor the
    // count.
    SpriteGroup stranger;
    list.RemoveSpriteGroup(&stranger);
    list.RemoveSpriteGroup(nullptr);
    EXPECT_EQ(list.spriteGroupCount, 4);

    // The four removals cover the middle, the head, the tail and the sole remaining group, since
    // each has different neighbours or end pointers to update.
    list.RemoveSpriteGroup(g[1]);  // middle
    EXPECT_EQ(Groups(list), (std::vector<SpriteGroup*>{g[0], g[2], g[3]}));
    EXPECT_EQ(g[2]->prev, g[0]);
    list.RemoveSpriteGroup(g[0]);  // first
    EXPECT_EQ(list.firstGroup, g[2]);
    EXPECT_EQ(g[2]->prev, nullptr);
    list.RemoveSpriteGroup(g[3]);  // last
    EXPECT_EQ(list.lastGroup, g[2]);
    EXPECT_EQ(g[2]->next, nullptr);
    EXPECT_EQ(list.spriteGroupCount, 1);
    list.RemoveSpriteGroup(g[2]);  // only
    EXPECT_EQ(list.firstGroup, nullptr);
    EXPECT_EQ(list.lastGroup, nullptr);
    EXPECT_EQ(list.spriteGroupCount, 0);
}

// A file put together field by field, so that counts and offsets can say anything.
struct RawGroup {
    // Counts are stored apart from the vectors they describe and written as they stand, so a test
    // can make them disagree.
    std::int32_t frameCount = 0;
    std::int32_t tableLength = 0;
    std::uint16_t width = 0, height = 0;
    // Positions of the frames, counted in 16-bit words from the start of this group's data.
    std::vector<std::int32_t> offsets;
    // Also counted in words, and not tied to data.size().
    std::int32_t dataLength = 0;
    Words data;
};

RawGroup RawFromImages(int width, int height, int frames, int seed) {
    RawGroup raw;
    raw.width = static_cast<std::uint16_t>(width);
    raw.height = static_cast<std::uint16_t>(height);
    raw.frameCount = frames;
    raw.tableLength = 2;
    for (int f = 0; f < frames; ++f) {
        const SpriteImage image = MakeImage(width, height, seed + f);
        // Taken before the frame's words are appended, so it is the index of the frame's first
        // word.
        raw.offsets.push_back(static_cast<std::int32_t>(raw.data.size()));
        const Words coded = EncodeSpriteRle(image.pixels.data(), image.alpha.data(), width, height);
        raw.data.insert(raw.data.end(), coded.begin(), coded.end());
    }
    raw.dataLength = static_cast<std::int32_t>(raw.data.size());
    return raw;
}

Bytes RawFile(std::int32_t groupCount, const std::vector<RawGroup>& groups) {
    // The headers of all groups come first and their data follows in the same order. The loader
    // therefore has to get through every header before it can find the first group's data.
    ByteWriter out;
    out.zeros(32);
    out.i32(0);
    // Passed in separately from the vector, so it may claim more or fewer groups than are written.
    out.i32(groupCount);
    for (const RawGroup& g : groups) {
        out.i32(g.frameCount);
        out.i32(g.tableLength);
        out.u16(g.width);
        out.u16(g.height);
        out.zeros(48);
        // A negative length writes no entries, matching a loader that takes it as zero. Each
        // header takes 100 + 7 * n bytes, which is 114 for a length of 2.
        const std::int32_t n = std::max(g.tableLength, 0);
        // The tables are stored in the order A, C, D, B. Each starts one higher than the table
        // before it, so a wrong order shows in the values.
        for (std::int32_t i = 0; i < n; ++i) out.u16(static_cast<std::uint16_t>(i + 1));  // A
        for (std::int32_t i = 0; i < n; ++i) out.u16(static_cast<std::uint16_t>(i + 2));  // C
        for (std::int32_t i = 0; i < n; ++i) out.u8(static_cast<std::uint8_t>(i + 3));    // D
        for (std::int32_t i = 0; i < n; ++i) out.u16(static_cast<std::uint16_t>(i + 4));  // B
        out.zeros(40);
    }
    out.i32(0);
    // Each group's data is its length, its frame offsets and then its words. The number of offsets
    // written comes from the vector, not from frameCount.
    for (const RawGroup& g : groups) {
        out.i32(g.dataLength);
        for (std::int32_t o : g.offsets) out.i32(o);
        for (std::uint16_t w : g.data) out.u16(w);
    }
    return out.take();
}

bool HasIssue(const ReadReport& r, ReadIssueKind kind) {
    return std::any_of(r.issues.begin(), r.issues.end(),
                       [&](const ReadIssue& i) { return i.kind == kind; });
}

// Every frame can be unpacked and drawn without touching memory outside its buffers.
void ExpectDrawable(const SpriteGroupList& list) {
    int groups = 0;
    for (const SpriteGroup* g = list.firstGroup; g; g = g->next) {
        ++groups;
        EXPECT_LE(g->frameCount, kMaxSpriteFrames);
        EXPECT_LE(g->tableLength, kMaxSpriteTable);
        // The clamped count must match the frames really linked, or loops that trust either one
        // would disagree.
        EXPECT_EQ(FrameCount(*g), g->frameCount);
        for (const SpriteFrame* f = g->firstFrame; f; f = f->next) {
            // Frames without streams have nothing to draw. The size limit keeps the buffer at or
            // below 4096 * 2 * 256 bytes, which is 2 MiB.
            if (!f->packedPixels || f->width > 4096 || f->height > 256) continue;
            // The buffer is only as large as the frame needs, so a memory checker can notice a
            // blit that leaves it.
            auto buffer = AllocDibBuffer(f->width, f->height);
            ClearDibBuffer(f->width, f->height, buffer.get(), 0);
            BlitPackedSprite(f->width, f->height, 0, 0, f->width, f->height, buffer.get(),
                             f->packedPixels.get(), f->packedAlpha.get());
        }
    }
    EXPECT_EQ(groups, list.spriteGroupCount);
}

TEST(SpriteFile, DamagedFilesLoadAndAreReported) {
    using K = ReadIssueKind;
    const RawGroup good0 = RawFromImages(6, 5, 3, 1);
    // Its frames have seeds 9 and 10, which is why the last frame is later compared with seed 10.
    const RawGroup good1 = RawFromImages(7, 4, 2, 9);
    struct Case {
        const char* why;
        std::int32_t groupCount;
        std::vector<RawGroup> groups;
        K kind;
        bool secondGroupIntact;  // the group after the damaged one still loads right
    };
    std::vector<Case> cases;
    auto with = [&](auto change) {
        // Only a copy of the first group is changed. The untouched second group then shows whether
        // the loader still found its place after the damage.
        RawGroup g = good0;
        change(g);
        return std::vector<RawGroup>{g, good1};
    };
    // With a wrong group count the end of the headers cannot be found, so nothing is asked of the
    // second group here or in the next case.
    cases.push_back({"group count above 200", 1000, {good0, good1}, K::CountAboveCapacity, false});
    cases.push_back({"negative group count", -3, {good0, good1}, K::CountNegative, false});
    cases.push_back({"frame count above 200, offsets passed over", 2, with([](RawGroup& g) {
                         // Five offsets more than are kept. Their 20 bytes must still be consumed,
                         // or the group's words would be read from the wrong place.
                         g.frameCount = 205;
                         g.offsets.resize(205, 0);
                     }),
                     K::CountAboveCapacity, true});
    // 30 entries too many at 7 bytes over the four tables make 210 bytes to pass over before the
    // next header.
    cases.push_back({"table length above 200, entries passed over", 2,
                     with([](RawGroup& g) { g.tableLength = 230; }), K::CountAboveCapacity, true});
    cases.push_back({"negative frame count", 2, with([](RawGroup& g) {
                         // The offsets are cleared as well, so the file agrees with a count taken
                         // as zero and the second group stays in step.
                         g.frameCount = -1;
                         g.offsets.clear();
                     }),
                     K::CountNegative, true});
    cases.push_back({"negative table length", 2, with([](RawGroup& g) { g.tableLength = -7; }),
                     K::CountNegative, true});
    // Only frame 1 is affected. The group's length is still right, so the next group can be found.
    cases.push_back({"negative frame offset", 2, with([](RawGroup& g) { g.offsets[1] = -2; }),
                     K::OutsideData, true});
    cases.push_back({"frame offset past the data", 2,
                     with([](RawGroup& g) { g.offsets[2] = g.dataLength + 100; }), K::OutsideData,
                     true});
    // Word 1 comes right after the row word of frame 0's first row. The new value claims a run
    // longer than the row of 6 pixels.
    cases.push_back({"run past the row", 2, with([](RawGroup& g) { g.data[1] = 0x8FFF; }),
                     K::OutsideData, true});
    // Three words are left for five rows. Even empty rows need a row word and an end word each,
    // which would be 10.
    cases.push_back({"frame runs past the group's data", 2,
                     with([](RawGroup& g) { g.offsets[2] = g.dataLength - 3; }), K::OutsideData,
                     true});
    // No words are written, but the three offsets still are, and the loader has to consume them to
    // reach the next group.
    cases.push_back({"negative data length", 2, with([](RawGroup& g) {
                         g.dataLength = -4;
                         g.data.clear();
                     }),
                     K::CountNegative, true});
    cases.push_back({"data length beyond the file",
                     2,
                     {good0,
                      [&] {
                          RawGroup g = good1;
                          // This many words are 4294967294 bytes, more than a signed 32-bit byte
                          // count can hold.
                          g.dataLength = 0x7FFFFFFF;
                          return g;
                      }()},
                     K::EndsEarly,
                     false});
    // 60000 fits the 16-bit fields, but 60000 * 60000 is 3.6 billion pixels for one frame, beyond
    // a signed 32-bit number.
    cases.push_back({"frames too large to keep", 2,
                     with([](RawGroup& g) { g.width = g.height = 60000; }), K::OutsideData, true});
    cases.push_back({"frame count without offsets or data",
                     2,
                     {[&] {
                         RawGroup g = good0;
                         // Only three offsets are written for 200 frames. This is also the only
                         // group in the file although the count says 2, so there is no second
                         // group to check.
                         g.frameCount = 200;
                         return g;
                     }()},
                     K::EndsEarly,
                     false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        SpriteGroupList list;
        const ReadReport report = list.DecodeSpriteFile(RawFile(c.groupCount, c.groups));
        EXPECT_TRUE(report.opened);
        // Looks for the expected kind among all issues, since one damaged field may lead to
        // further reports.
        EXPECT_TRUE(HasIssue(report, c.kind));
        for (const ReadIssue& issue : report.issues) EXPECT_FALSE(issue.message.empty());
        ExpectDrawable(list);
        if (c.secondGroupIntact) {
            const auto groups = Groups(list);
            ASSERT_EQ(groups.size(), 2u);
            EXPECT_EQ(groups[1]->width, good1.width);
            ASSERT_EQ(groups[1]->frameCount, 2);
            ExpectFrameIs(*groups[1]->lastFrame, MakeImage(7, 4, 10));
        }
    }
}

TEST(SpriteFile, LimitedCountsKeepTheFirstEntries) {
    RawGroup g = RawFromImages(3, 3, 2, 4);
    // RawFile writes all 230 entries of each table, and the first 200 have to be kept.
    g.tableLength = 230;
    SpriteGroupList list;
    list.DecodeSpriteFile(RawFile(1, {g}));
    ASSERT_NE(list.firstGroup, nullptr);
    EXPECT_EQ(list.firstGroup->tableLength, 200);
    // Entry 199 holds 199 + 1 in table A, and 201, 202 and 203 in C, D and B, following the order
    // in the file. A loader that did not pass over the surplus of one table would get the next one
    // wrong.
    EXPECT_EQ(list.firstGroup->tableA[199], 200);
    EXPECT_EQ(list.firstGroup->tableC[199], 201);
    EXPECT_EQ(list.firstGroup->tableD[199], 202);
    EXPECT_EQ(list.firstGroup->tableB[199], 203);
    // The last frame has seed 4 + 1, and it decodes only if the surplus entries were consumed.
    ExpectFrameIs(*list.firstGroup->lastFrame, MakeImage(3, 3, 5));
}

TEST(SpriteFile, UndecodableFramesStayTransparentAndScratchIsClearedBetweenFrames) {
    // Frame 0 is opaque; frame 1's rows hold only their end words; frame 2's offset is bad.
    RawGroup g;
    g.width = 3;
    g.height = 2;
    g.frameCount = 3;
    // Frame 0 has two rows of four words, so frame 1 starts at word 8. In each row of frame 0 one
    // control word covers all three pixels with the value 0x7FFF.
    g.data = {3, 0x83FF, 0x7FFF, 0xFFFF, 3, 0x83FF, 0x7FFF, 0xFFFF, 2, 0xFFFF, 2, 0xFFFF};
    g.offsets = {0, 8, 99};
    g.dataLength = static_cast<std::int32_t>(g.data.size());
    SpriteGroupList list;
    const ReadReport report = list.DecodeSpriteFile(RawFile(1, {g}));
    // Only the offset outside the data is an issue. A row that holds nothing but its end word is
    // valid and leaves its pixels transparent.
    EXPECT_EQ(report.issues.size(), 1u);
    SpriteImage opaque{Words(6, 0x7FFF), Bytes(6, 255)};
    SpriteImage clear{Words(6, 0), Bytes(6, 0)};
    const SpriteFrame* f = list.firstGroup->firstFrame;
    ExpectFrameIs(*f, opaque);
    // Directly after an opaque frame, so any pixel or opacity left over in the scratch rows would
    // show up here.
    ExpectFrameIs(*f->next, clear);
    ExpectFrameIs(*f->next->next, clear);
}

TEST(SpriteFile, PixelsBeyondWhatCanBeKeptAreLeftEmpty) {
    // A few words of data may stand for 40000 frames of 2048 x 2048 (every offset the same, every
    // row only its row word and end word): frames beyond the budget get no streams; all frames
    // still count as icons. The budget goes to the first frames in file order, also when the
    // groups are packed on several threads.
    RawGroup big;
    big.frameCount = 200;
    big.width = big.height = 2048;
    // 2048 rows of two words make 4096 words, which all 200 frames of the group share.
    for (int r = 0; r < big.height; ++r) big.data.insert(big.data.end(), {2, 0xFFFF});
    big.dataLength = static_cast<std::int32_t>(big.data.size());
    big.offsets.assign(200, 0);
    const Bytes file = RawFile(200, std::vector<RawGroup>(200, big));
    for (int threads : {1, 3}) {
        SCOPED_TRACE(threads);
        SpriteGroupList list;
        list.loaderThreads = threads;
        const ReadReport report = list.DecodeSpriteFile(file);
        EXPECT_EQ(SpriteIconCount(list.firstGroup), 40000);
        std::vector<int> withStreams;
        ForEachSpriteIcon(list.firstGroup, [&](int i, const SpriteGroup&, SpriteFrame& f) {
            // Records which icons got streams, not just how many, so the order in which the budget
            // is spent can be checked.
            if (f.packedPixels != nullptr) withStreams.push_back(i);
            return true;
        });
        // The budget divided by the 4194304 pixels of one frame is the number of frames that fit.
        std::vector<int> first(kMaxSpritePixelsTotal / (2048 * 2048));
        std::iota(first.begin(), first.end(), 0);
        // The frames with streams must be the first ones without a gap. If worker threads took
        // from the budget as they went, the result would depend on their timing.
        EXPECT_EQ(withStreams, first);
        EXPECT_TRUE(HasIssue(report, ReadIssueKind::OutsideData));
    }
}

TEST(SpriteFile, EveryTruncationAndRandomDamageLoadsSafely) {
    const std::vector<SpriteGroupImages> groups = {MakeGroup(5, 4, 2, 3), MakeGroup(9, 3, 3, 8)};
    const Bytes file = EncodeSpriteFile(groups);
    // Every length from zero to one byte short of the whole file. Each cut must be reported, even
    // when only the last byte is gone.
    for (std::size_t n = 0; n < file.size(); ++n) {
        SpriteGroupList list;
        const ReadReport report = list.DecodeSpriteFile(std::span(file).first(n));
        ASSERT_TRUE(HasIssue(report, ReadIssueKind::EndsEarly)) << n;
        ExpectDrawable(list);
    }
    // The fixed seed gives the same damaged files in every run, so a failure can be repeated.
    std::mt19937 rng(2024);
    for (int round = 0; round < 3000; ++round) {
        Bytes damaged = file;
        // One to four bytes are changed. No particular issue is expected, because a changed pixel
        // value can still be valid; the list only has to stay consistent and drawable.
        const int changes = 1 + static_cast<int>(rng() % 4);
        for (int i = 0; i < changes; ++i)
            damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
        SpriteGroupList list;
        list.DecodeSpriteFile(damaged);
        ExpectDrawable(list);
    }
}

// The loader decodes and packs in its own way (row by row, runs found from masks); its streams
// must be those of the plain decoder and the value-by-value packer, for sound frames and for
// frames whose runs reach past their rows, run past the data or cover only part of a row. The
// same file read from disk (piece by piece) with its groups packed on three threads gives the
// same list and report.
TEST(SpriteFile, LoadedStreamsAreThoseOfThePlainDecoderAndPacker) {
    std::mt19937 rng(77);
    for (int round = 0; round < 40; ++round) {
        std::vector<RawGroup> groups;
        // The widths lie on and next to 16, 32 and 64, where a search through masks passes from
        // one block to the next, together with some small and larger ones.
        for (int width : {1, 7, 16, 31, 32, 33, 64, 65, 130}) {
            RawGroup g = RawFromImages(width, 3 + round % 4, 3, round * 10 + width);
            // Damage some words: controls that reach past rows or the data, values, ends.
            for (int i = 0; i < round % 5; ++i) {
                std::uint16_t& w = g.data[rng() % g.data.size()];
                // Half of the changes write the end word, which can cut a row short; the others
                // write any value. Rounds divisible by five have no damage and cover sound frames.
                w = rng() % 2 ? static_cast<std::uint16_t>(rng()) : std::uint16_t{0xFFFF};
            }
            groups.push_back(std::move(g));
        }
        const Bytes file = RawFile(static_cast<std::int32_t>(groups.size()), groups);
        SpriteGroupList list;
        // One thread gives the reference result for the threaded load further down.
        list.loaderThreads = 1;
        const ReadReport report = list.DecodeSpriteFile(file);
        std::size_t gi = 0;
        for (const SpriteGroup* g = list.firstGroup; g; g = g->next, ++gi) {
            const RawGroup& raw = groups[gi];
            int f = 0;
            for (const SpriteFrame* frame = g->firstFrame; frame; frame = frame->next, ++f) {
                SCOPED_TRACE("round " + std::to_string(round) + " group " + std::to_string(gi) +
                             " frame " + std::to_string(f));
                // The plain decoder gets everything from the frame's offset to the end of the
                // group's data, not just the frame's own words. A damaged frame may read on into
                // the next one, and both decoders must then see the same words.
                const PlainFrame plain = PlainDecodeAndPack(
                    std::span<const std::uint16_t>(raw.data).subspan(
                        static_cast<std::size_t>(raw.offsets[static_cast<std::size_t>(f)])),
                    raw.width, raw.height);
                // The two must also agree on which frames cannot be decoded; such a frame has no
                // streams.
                ASSERT_EQ(frame->packedPixels != nullptr, plain.decoded);
                if (!plain.decoded) continue;
                EXPECT_EQ(Words(frame->packedPixels.get(),
                                frame->packedPixels.get() + frame->packedPixelWords),
                          plain.pixels);
                EXPECT_EQ(Bytes(frame->packedAlpha.get(),
                                frame->packedAlpha.get() + frame->packedAlphaBytes),
                          plain.alpha);
                // Each stream is followed by its zero padding, which the blit may read.
                for (int k = 0; k < kPackedStreamPadding; ++k) {
                    // The stored lengths leave out the padding, so index length + k is the k-th
                    // padding element.
                    EXPECT_EQ(
                        frame->packedPixels[static_cast<std::size_t>(frame->packedPixelWords + k)],
                        0);
                    EXPECT_EQ(
                        frame->packedAlpha[static_cast<std::size_t>(frame->packedAlphaBytes + k)],
                        0);
                }
            }
        }
        // Every group written must have been visited, or the comparisons above would have passed
        // over some.
        EXPECT_EQ(gi, groups.size());

        TempDir dir;
        test::WriteBytes(dir.path() / "MenuIcon.ure", file);
        SpriteGroupList fromDisk;
        fromDisk.loaderThreads = 3;
        const ReadReport diskReport = fromDisk.LoadSpriteFile(dir.path() / "MenuIcon.ure");
        // The counts are asserted first, because the loop below indexes both reports with the same
        // i.
        ASSERT_EQ(diskReport.issues.size(), report.issues.size());
        for (std::size_t i = 0; i < report.issues.size(); ++i) {
            EXPECT_EQ(diskReport.issues[i].offset, report.issues[i].offset);
            EXPECT_EQ(diskReport.issues[i].message, report.issues[i].message);
        }
        const SpriteGroup* a = list.firstGroup;
        const SpriteGroup* b = fromDisk.firstGroup;
        // Both lists are walked in step. After the loop both pointers must be null, which shows
        // that neither list has more groups.
        for (; a && b; a = a->next, b = b->next)
            for (const SpriteFrame *fa = a->firstFrame, *fb = b->firstFrame; fa && fb;
                 fa = fa->next, fb = fb->next) {
                // The lengths must match before the contents are compared, because std::equal
                // takes its length from the first range alone and would read the second one just
                // as far.
                ASSERT_EQ(fa->packedPixelWords, fb->packedPixelWords);
                ASSERT_EQ(fa->packedAlphaBytes, fb->packedAlphaBytes);
                if (!fa->packedPixels) continue;
                EXPECT_TRUE(std::equal(fa->packedPixels.get(),
                                       fa->packedPixels.get() + fa->packedPixelWords,
                                       fb->packedPixels.get()));
                EXPECT_TRUE(std::equal(fa->packedAlpha.get(),
                                       fa->packedAlpha.get() + fa->packedAlphaBytes,
                                       fb->packedAlpha.get()));
            }
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
    }
}

// What the loaded list holds in memory: groups, frames and their streams.
std::size_t LoadedBytes(const SpriteGroupList& list) {
    std::size_t bytes = 0;
    for (const SpriteGroup* g = list.firstGroup; g; g = g->next) {
        // Adds up structure sizes and stream lengths; a pixel word counts as two bytes. Padding
        // and allocator overhead are left out, so the sum is a lower figure than the real memory
        // use.
        bytes += sizeof(SpriteGroup);
        for (const SpriteFrame* f = g->firstFrame; f; f = f->next)
            bytes += sizeof(SpriteFrame) + 2 * static_cast<std::size_t>(f->packedPixelWords) +
                     static_cast<std::size_t>(f->packedAlphaBytes);
    }
    return bytes;
}

int FramesWithStreams(const SpriteGroupList& list) {
    int n = 0;
    ForEachSpriteIcon(list.firstGroup, [&](int, const SpriteGroup&, SpriteFrame& f) {
        // The comparison adds 1 for each frame that has a pixel stream.
        n += f.packedPixels != nullptr;
        return true;
    });
    return n;
}

TEST(SpriteFile, RowsTheDataDoesNotHoldCostNothing) {
    // 200 groups of 200 tall, narrow frames whose rows the data does not hold: without data, with
    // offsets outside it, or all at its one and only row. None keeps streams, so the list holds
    // little more than the 40000 frames themselves, and every frame still counts as an icon.
    auto tall = [](std::uint16_t width, Words data, std::int32_t offset) {
        RawGroup g;
        g.frameCount = 200;
        g.width = width;
        // Many rows cost nothing in the file, but would cost memory for each frame if every
        // missing row got a stream of its own.
        g.height = 4096;
        g.data = std::move(data);
        g.dataLength = static_cast<std::int32_t>(g.data.size());
        // All 200 frames share one offset, so the group's data is either the same single row for
        // all of them or out of reach for all.
        g.offsets.assign(200, offset);
        return RawFile(200, std::vector<RawGroup>(200, g));
    };
    const struct {
        const char* why;
        Bytes file;
    } cases[] = {
        {"20 KB file of one-pixel-wide frames and no data",
         test::ReadBytes(test::TestInput("ure", "ure-20KB-one-wide-tall-loader-1.3GB.ure"))},
        {"20 KB file of zero-width frames and no data",
         test::ReadBytes(test::TestInput("ure", "ure-20KB-zero-width-tall-loader-1.4GB.ure"))},
        {"one row of data for every frame", tall(1, {3, 0x01FF, 0xFFFF}, 0)},
        {"one row of data for zero-width frames", tall(0, {2, 0xFFFF}, 0)},
        {"offsets outside the data", tall(1, {3, 0x01FF, 0xFFFF}, 7)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // Makes sure that a stored input was really read, since an empty file would meet the
        // memory limits below without testing anything.
        ASSERT_GT(c.file.size(), 1000u);
        SpriteGroupList list;
        const ReadReport report = list.DecodeSpriteFile(c.file);
        EXPECT_FALSE(report.clean());
        EXPECT_LE(report.issues.size(), 1000u);  // a line per group, not per frame
        EXPECT_EQ(SpriteIconCount(list.firstGroup), 40000);
        EXPECT_EQ(FramesWithStreams(list), 0);
        // 4 MiB over 40000 frames leaves about 104 bytes for each, groups included, so there is no
        // room for streams of 4096 rows.
        EXPECT_LT(LoadedBytes(list), std::size_t{4} << 20);
    }
}

TEST(SpriteFile, WriterAndLoaderAgreeOnEmptyFrames) {
    // Groups of no rows, of rows without pixels, and of no frames load clean, and a group after
    // them still loads right.
    SpriteGroupImages noRows = MakeGroup(5, 0, 3, 1);
    // Four rows without pixels, unlike the group before it, which has columns but no rows.
    SpriteGroupImages noColumns = MakeGroup(0, 4, 2, 2);
    SpriteGroupImages nothing = MakeGroup(0, 0, 2, 3);
    SpriteGroupImages noFrames = MakeGroup(6, 6, 0, 4);
    const std::vector<SpriteGroupImages> groups = {noRows, noColumns, nothing, noFrames,
                                                   MakeGroup(7, 5, 2, 5)};
    SpriteGroupList list;
    const ReadReport report = list.DecodeSpriteFile(EncodeSpriteFile(groups));
    EXPECT_TRUE(report.clean()) << (report.issues.empty() ? "" : report.issues[0].message);
    // Frames without pixels still count as icons; only the group without frames adds nothing.
    EXPECT_EQ(SpriteIconCount(list.firstGroup), 3 + 2 + 2 + 0 + 2);
    // The three frames of the first group take icons 0 to 2, so icon 3 is the first frame of zero
    // width.
    const SpriteFrame* zeroWidth = SpriteFrameByIconIndex(list.firstGroup, 3);
    ASSERT_NE(zeroWidth, nullptr);
    EXPECT_EQ(zeroWidth->height, 4);
    EXPECT_NE(zeroWidth->packedPixels, nullptr);  // four rows of no pixels
    // This group comes after all the empty ones, so it decodes correctly only if each of them used
    // up exactly its own bytes.
    ExpectFrameIs(*list.lastGroup->lastFrame, groups[4].frames[1]);
    ExpectDrawable(list);

    SpriteGroupList fromFile;
    const ReadReport written = fromFile.LoadSpriteFile(
        test::TestInput("ure", "ure-writer-output-height0-group-flagged-by-check.ure"));
    EXPECT_TRUE(written.clean()) << (written.issues.empty() ? "" : written.issues[0].message);
}

TEST(SpriteFile, DamagedInputsLoadWithinBoundsAndDraw) {
    // Goes through every stored input of this kind, so a newly added one is covered without a
    // change here.
    for (const auto& path : test::TestInputs("ure")) {
        SCOPED_TRACE(path.filename().string());
        const Bytes file = test::ReadBytes(path);
        SpriteGroupList list;
        const ReadReport report = list.DecodeSpriteFile(file);
        // Decoding from memory counts as opened even when the contents are damaged; the damage
        // belongs in the issues.
        EXPECT_TRUE(report.opened);
        ExpectDrawable(list);
        // Streams only for what the file holds: a few bytes of stream per byte of file.
        std::size_t streams = 0;
        ForEachSpriteIcon(list.firstGroup, [&](int, const SpriteGroup&, SpriteFrame& f) {
            streams += 2 * static_cast<std::size_t>(f.packedPixelWords) +
                       static_cast<std::size_t>(f.packedAlphaBytes);
            return true;
        });
        // The limit grows with the input: a file of 20000 bytes may give at most 160000 bytes of
        // streams. A small file that claims huge frames would go past it if rows not in the data
        // were packed.
        EXPECT_LE(streams, 8 * file.size());
        EXPECT_LT(LoadedBytes(list), std::size_t{4} << 20);
    }
}

}  // namespace
}  // namespace vud::test
