/*
 * Builds an icon file in memory and hands the finished bytes to CommitFile. The header and the
 * descriptions of all groups come first, then one block of compressed frames per group in the same
 * order. EncodeSpriteFile brings each frame to the group's full size and passes it to
 * EncodeSpriteRle, which splits rows where the opacity changes and lets ChooseRun divide the
 * visible stretches. A group's words are gathered before any is written, because their total and
 * the frame offsets stand in front of them.
 */
#include "data/SpriteWriter.h"

#include <algorithm>
#include <cstring>

#include "data/FileIo.h"
#include "data/LeStream.h"
#include "data/SpriteFile.h"
#include "data/SpriteRle.h"

namespace vud {
namespace {

// The largest length that bits 14-8 hold. Its control word is 0x7F00, so a transparent run may use
// all seven bits without looking like the end word.
constexpr int kMaxTransparentRun = 127;
constexpr char kHeaderText[] = "VudTool icon file";

}  // namespace

// Both arrays must hold width * height values. For example, a row of three pixels with opacities
// 0, 0, 255 and last pixel 0x1234 becomes 6, 0x0200, 0, 0x01FF, 0x1234, 0xFFFF. A row of width 0
// is just 2, 0xFFFF.
std::vector<std::uint16_t> EncodeSpriteRle(const std::uint16_t* pixels, const std::uint8_t* alpha,
                                           int width, int height) {
    std::vector<std::uint16_t> out;
    for (int r = 0; r < height; ++r) {
        const std::size_t base = static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        const std::uint16_t* prow = pixels + base;
        const std::uint8_t* arow = alpha + base;
        const std::size_t rowStart = out.size();
        out.push_back(0);  // row word, filled in below
        int c = 0;
        while (c < width) {
            const std::uint8_t a = arow[c];
            int span = 1;
            while (c + span < width && arow[c + span] == a) ++span;
            if (a == 0) {
                // Transparent: length in bits 14-8, one word that the reader skips.
                for (int left = span; left > 0;) {
                    // A span of 300 pixels becomes runs of 127, 127 and 46.
                    const int n = std::min(left, kMaxTransparentRun);
                    out.push_back(static_cast<std::uint16_t>(n << 8));
                    out.push_back(0);
                    left -= n;
                }
            } else {
                // Runs of at most 126 pixels: a fill of 127 at opacity 255 would be 0xFFFF,
                // the end of the row.
                for (int i = 0; i < span;) {
                    // Passing only what is left of the span keeps ChooseRun from looking past the
                    // opacity change. Its count is at least 1, so the loop always advances.
                    const std::uint8_t k = ChooseRun(prow + c + i, span - i);
                    const int n = k & 0x7F;
                    if (k & kPackedFillFlag) {
                        out.push_back(static_cast<std::uint16_t>(0x8000 | n << 8 | a));
                        out.push_back(prow[c + i]);
                    } else {
                        out.push_back(static_cast<std::uint16_t>(n << 8 | a));
                        out.insert(out.end(), prow + c + i, prow + c + i + n);
                    }
                    i += n;
                }
            }
            c += span;
        }
        out.push_back(kSpriteRowEnd);
        // The length counts the row word itself and the end word, so it is known only now. It is
        // stored by index because the vector may have moved its data while growing.
        out[rowStart] = static_cast<std::uint16_t>(out.size() - rowStart);
    }
    return out;
}

std::vector<std::uint8_t> EncodeSpriteFile(std::span<const SpriteGroupImages> allGroups) {
    // Cutting the list once here keeps the group count and both loops below in agreement.
    const auto groups = allGroups.first(std::min<std::size_t>(allGroups.size(), kMaxSpriteGroups));
    ByteWriter out;
    char header[32] = {};
    // The copy includes the terminating zero, 18 bytes in all, and the rest of the 32 stays zero.
    // A longer text must still fit the array.
    std::memcpy(header, kHeaderText, sizeof kHeaderText);
    out.bytes(header, sizeof header);
    out.i32(0);
    out.i32(static_cast<std::int32_t>(groups.size()));
    for (const SpriteGroupImages& g : groups) {
        // Tables of 3, 5, 0 and 2 entries give n = 5, and the shorter ones are filled up with
        // zeros by the lambda below.
        const std::size_t n = std::min<std::size_t>(
            kMaxSpriteTable,
            std::max({g.tableA.size(), g.tableB.size(), g.tableC.size(), g.tableD.size()}));
        auto at = [n](const auto& table, std::size_t i) {
            return i < table.size() && i < n ? table[i] : 0;
        };
        // The second loop over the groups uses the same limit, so the count stated here matches
        // the frames that follow.
        out.i32(
            static_cast<std::int32_t>(std::min<std::size_t>(g.frames.size(), kMaxSpriteFrames)));
        out.i32(static_cast<std::int32_t>(n));
        out.u16(g.width);
        out.u16(g.height);
        for (std::uint16_t w : g.infoWords) out.u16(w);
        out.bytes(g.blockA.data(), g.blockA.size());
        out.bytes(g.blockB.data(), g.blockB.size());
        // The tables go out in the order A, C, D, B, with D as single bytes.
        for (std::size_t i = 0; i < n; ++i) out.u16(static_cast<std::uint16_t>(at(g.tableA, i)));
        for (std::size_t i = 0; i < n; ++i) out.u16(static_cast<std::uint16_t>(at(g.tableC, i)));
        for (std::size_t i = 0; i < n; ++i) out.u8(static_cast<std::uint8_t>(at(g.tableD, i)));
        for (std::size_t i = 0; i < n; ++i) out.u16(static_cast<std::uint16_t>(at(g.tableB, i)));
        out.bytes(g.blockC.data(), g.blockC.size());
    }
    out.i32(0);
    for (const SpriteGroupImages& g : groups) {
        const std::size_t count = std::min<std::size_t>(g.frames.size(), kMaxSpriteFrames);
        // Widening the first factor makes this a size_t product; two large 16-bit sizes multiplied
        // as int could overflow.
        const std::size_t area = std::size_t{g.width} * g.height;
        std::vector<std::uint16_t> words;
        std::vector<std::int32_t> offsets;
        std::vector<std::uint16_t> framePixels(area);
        std::vector<std::uint8_t> frameAlpha(area);
        for (std::size_t f = 0; f < count; ++f) {
            const SpriteImage& image = g.frames[f];
            // The buffers are reused from frame to frame, so an image with too few values would
            // otherwise show the rest of the one before.
            std::fill(framePixels.begin(), framePixels.end(), std::uint16_t{0});
            std::fill(frameAlpha.begin(), frameAlpha.end(), std::uint8_t{0});
            std::copy_n(image.pixels.begin(), std::min(area, image.pixels.size()),
                        framePixels.begin());
            std::copy_n(image.alpha.begin(), std::min(area, image.alpha.size()),
                        frameAlpha.begin());
            // Offsets count words, not bytes, from the start of this group's words; the first
            // frame's is 0.
            offsets.push_back(static_cast<std::int32_t>(words.size()));
            const std::vector<std::uint16_t> coded =
                EncodeSpriteRle(framePixels.data(), frameAlpha.data(), g.width, g.height);
            words.insert(words.end(), coded.begin(), coded.end());
        }
        out.i32(static_cast<std::int32_t>(words.size()));
        for (std::int32_t o : offsets) out.i32(o);
        for (std::uint16_t w : words) out.u16(w);
    }
    return out.take();
}

SaveResult SaveSpriteFile(const std::filesystem::path& path,
                          std::span<const SpriteGroupImages> groups) {
    const std::vector<std::uint8_t> bytes = EncodeSpriteFile(groups);
    return CommitFile(path, bytes);
}

}  // namespace vud
