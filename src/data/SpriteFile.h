#pragma once
// The icon file (MenuIcon.ure): groups of run-length compressed 16-bit icons. Every frame is
// decoded once at load time and kept as a packed pixel stream and a packed opacity stream
// (SpriteRle.h describes both).
//
// Ownership: the list owns its groups, every group owns its frames and one block that holds the
// streams of all its frames. The prev/next links are plain pointers for walking.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <vector>

#include "data/ReadReport.h"

namespace vud {

class ByteReader;

inline constexpr int kMaxSpriteTable = 200;
inline constexpr int kMaxSpriteFrames = 200;
inline constexpr int kMaxSpriteGroups = 200;
inline constexpr char kSpriteFileName[] = "MenuIcon.ure";

// Limits that keep a damaged file from exhausting memory: a group wider or taller than
// kMaxSpriteSide, or frames beyond kMaxSpritePixelsTotal decoded pixels in one file, get frames
// without streams (they draw nothing). Rows narrower than kMinSpriteRowCharge pixels count as
// that many, for what every row costs whatever its width. The side limit also keeps every packed
// row length within its 16-bit length unit.
inline constexpr int kMaxSpriteSide = 4096;
inline constexpr std::int64_t kMaxSpritePixelsTotal = std::int64_t{1} << 26;
inline constexpr int kMinSpriteRowCharge = 16;

// Where one of a frame's packed streams lies in its group's block; null for a frame that has no
// streams. Each stream is followed by kPackedStreamPadding zero units of the block.
template <typename T>
class PackedStream {
public:
    PackedStream() = default;
    explicit PackedStream(T* units) : units_(units) {}
    T* get() const { return units_; }
    explicit operator bool() const { return units_ != nullptr; }
    T& operator[](std::size_t i) const { return units_[i]; }
    friend bool operator==(const PackedStream& stream, std::nullptr_t) {
        return stream.units_ == nullptr;
    }

private:
    T* units_ = nullptr;
};

struct SpriteFrame {
    std::int32_t x = 0, y = 0;  // position in a picker's scroll area, set by the picker's layout
    std::int32_t width = 0, height = 0;
    std::int32_t packedPixelWords = 0;
    std::int32_t packedAlphaBytes = 0;
    PackedStream<std::uint8_t> packedAlpha;
    PackedStream<std::uint16_t> packedPixels;
    SpriteFrame* prev = nullptr;
    SpriteFrame* next = nullptr;
};

struct FreeStreamBlock {
    void operator()(std::uint8_t* block) const;
};

struct SpriteGroup {
    SpriteGroup() = default;
    ~SpriteGroup();  // frees the group's frames
    SpriteGroup(const SpriteGroup&) = delete;
    SpriteGroup& operator=(const SpriteGroup&) = delete;

    std::int32_t index = 0;
    std::int32_t frameCount = 0;
    std::int32_t tableLength = 0;
    std::uint16_t tableA[kMaxSpriteTable] = {};
    std::uint16_t tableB[kMaxSpriteTable] = {};
    std::uint16_t tableC[kMaxSpriteTable] = {};
    std::uint8_t tableD[kMaxSpriteTable] = {};
    std::uint8_t blockA[20] = {};
    std::uint8_t blockB[20] = {};
    std::uint16_t width = 0;
    std::uint16_t height = 0;
    std::uint16_t infoWords[4] = {};
    std::uint8_t blockC[40] = {};
    SpriteFrame* firstFrame = nullptr;
    SpriteFrame* lastFrame = nullptr;
    SpriteGroup* prev = nullptr;
    SpriteGroup* next = nullptr;
    // The packed streams of the group's frames, each frame's pixel stream then its opacity stream,
    // each with its padding: one allocation of their exact size per BuildSpriteFrames rather than
    // two per frame.
    std::vector<std::unique_ptr<std::uint8_t[], FreeStreamBlock>> streamBlocks;
};

// The main window's group list, in file order.
class SpriteGroupList {
public:
    SpriteGroupList() = default;
    ~SpriteGroupList() { FreeSpriteGroups(); }
    SpriteGroupList(const SpriteGroupList&) = delete;
    SpriteGroupList& operator=(const SpriteGroupList&) = delete;

    // Reads the icon file into the list (emptied first). report.opened is false, with
    // openError, when the file cannot be read; every damaged place that was worked around is an
    // issue of the report.
    ReadReport LoadSpriteFile(const std::filesystem::path& path);
    // The same from the file's bytes.
    ReadReport DecodeSpriteFile(std::span<const std::uint8_t> bytes);

    // Threads that decode and pack the groups while the file is read: 0 for as many as the
    // machine has cores, up to 4, once a file holds enough pixels to be worth it; 1 for this
    // thread only. The result and the report are the same whatever the number.
    int loaderThreads = 0;

    // Links the group at the tail, with no frames, cleared tables and index 0. Does not count it
    // (the loader sets spriteGroupCount itself). Returns the group.
    SpriteGroup* AppendSpriteGroup(std::unique_ptr<SpriteGroup> group);
    // Unlinks and frees the group with its frames and decrements spriteGroupCount. A null group
    // or one that is not in this list: no effect.
    void RemoveSpriteGroup(SpriteGroup* group);
    // Removes every group; spriteGroupCount becomes 0.
    void FreeSpriteGroups();

    std::int32_t spriteGroupCount = 0;
    SpriteGroup* firstGroup = nullptr;
    SpriteGroup* lastGroup = nullptr;

private:
    ReadReport DecodeSprites(ByteReader& in);
};

// Links the frame at the tail of the group's frames with x = 0; returns it.
SpriteFrame* AppendSpriteFrame(SpriteGroup& group, std::unique_ptr<SpriteFrame> frame);

// Creates the group's frameCount frames from one data block: each frame is decoded from the
// compressed words at its offset (counted in words from the start of data) and packed. Only
// frames whose rows all lie in the data get streams: a frame whose offset is missing or outside
// the data, or whose rows run past its end, gets none and draws nothing, so that what a file
// does not hold costs no memory. Frames of height 0 read no data and get no streams. Runs past a
// row are cut off. Problems go into *report (when given), one line per kind of problem and group,
// with file byte offsets computed from dataFileOffset, the file position of data[0].
// *pixelBudget (when given) is the number of pixels still allowed to be decoded; frames beyond
// it, or of a group beyond kMaxSpriteSide, get no streams.
void BuildSpriteFrames(SpriteGroup& group, std::span<const std::uint16_t> data,
                       std::span<const std::int32_t> offsets, ReadReport* report = nullptr,
                       std::uint64_t dataFileOffset = 0, std::int64_t* pixelBudget = nullptr);

// The icon index: every frame of every group counted in list order from 0. This is the one place
// that defines it; everything that numbers icons goes through it.
// fn(iconIndex, group, frame) returns true to go on, false to stop.
template <typename Fn>
void ForEachSpriteIcon(const SpriteGroup* firstGroup, Fn&& fn) {
    int iconIndex = 0;
    for (const SpriteGroup* g = firstGroup; g; g = g->next)
        for (SpriteFrame* f = g->firstFrame; f; f = f->next)
            if (!fn(iconIndex++, *g, *f)) return;
}

// Number of icons in the list.
int SpriteIconCount(const SpriteGroup* firstGroup);
// The frame with the icon index, or null when there is none.
SpriteFrame* SpriteFrameByIconIndex(const SpriteGroup* firstGroup, int iconIndex);

// Expands a frame's packed streams into width x height pixels and opacities without row gaps.
// A frame without streams gives transparent pixels (0, opacity 0).
void UnpackSpriteFrame(const SpriteFrame& frame, std::vector<std::uint16_t>& pixels,
                       std::vector<std::uint8_t>& alpha);

}  // namespace vud
