#pragma once
// The icon file's run-length code and the packed streams that frames are kept in.
//
// Compressed frame (file): per row a row word, runs, and the end word 0xFFFF. A run's control
// word C has the opacity A in its low byte, the fill flag in bit 15 and the length L in bits 14-8.
// A = 0: L transparent pixels, one following word skipped. Fill: one pixel word for L pixels.
// Otherwise: L pixel words.
//
// Packed stream (memory): rows without gaps; a row is R units: units 0-1 hold R (pixel stream:
// word 0 = R, word 1 = 0; opacity stream: R as a little-endian 16-bit value), then runs, then an
// end mark (pixel stream: the word 0x00FF; opacity stream: the byte 0xFF). A run is a control
// unit K (bit 7 fill flag, bits 6-0 count 1-126; as a pixel-stream word its high byte is 0)
// followed by one value (fill) or count values (literal).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vud {

inline constexpr int kMaxPackedRun = 126;
inline constexpr std::uint8_t kPackedFillFlag = 0x80;
inline constexpr std::uint16_t kSpriteRowEnd = 0xFFFF;

// What DecodeSpriteRle had to cut off. Word positions are counted from the start of source.
struct SpriteDecodeResult {
    bool runPastRow = false;       // a run reached beyond the row's width; the excess was dropped
    std::size_t runPastRowAt = 0;  // position of the first such control word
    bool dataEnded = false;        // the data ended inside the frame; the rest stays as it was
    std::size_t dataEndedAt = 0;   // position where a word was missing
    int rowsDone = 0;              // rows whose end word was reached
    bool ok() const { return !runPastRow && !dataEnded; }
};

// Decodes one compressed frame that begins at source[0]. Pixel row r starts r * pixelPitch bytes
// after pixels, opacity row r r * alphaPitch bytes after alpha (pitches are byte distances; the
// pixel pitch must be even). alpha may be null: then only pixels are written. Nothing is read
// outside source and nothing is written outside the first width pixels of each of the height
// rows.
SpriteDecodeResult DecodeSpriteRle(std::span<const std::uint16_t> source, std::uint16_t* pixels,
                                   std::uint8_t* alpha, int width, int height,
                                   std::ptrdiff_t pixelPitch, std::ptrdiff_t alphaPitch);

// The control unit (fill flag | count) of the next run at values[0], with `remaining` values
// left in the row (at least 1). Fill: at least three values remain and the first three are equal;
// the count is the number of consecutive values equal to the first. Literal otherwise: it ends
// just before the first place where three equal values begin, at the row's end, or at 126
// values. One rule for 16-bit values and for bytes.
template <typename T>
std::uint8_t ChooseRun(const T* values, int remaining) {
    const int limit = remaining < kMaxPackedRun ? remaining : kMaxPackedRun;
    if (remaining >= 3 && values[0] == values[1] && values[1] == values[2]) {
        int n = 3;
        while (n < limit && values[n] == values[0]) ++n;
        return static_cast<std::uint8_t>(kPackedFillFlag | n);
    }
    int n = 1;
    while (n < limit) {
        if (n + 2 < remaining && values[n] == values[n + 1] && values[n + 1] == values[n + 2])
            break;
        ++n;
    }
    return static_cast<std::uint8_t>(n);
}

// Worst-case length in units of one packed row of `width` values.
constexpr std::size_t PackedRowCapacity(int width) {
    return static_cast<std::size_t>(width) + static_cast<std::size_t>(width + 125) / 126 + 3;
}

// Units after the end of a packed stream that belong to its allocation (zero) and that the blit
// may read: it copies runs sixteen units at a time.
inline constexpr int kPackedStreamPadding = 16;

struct PackedPixels {
    std::unique_ptr<std::uint16_t[]> data;
    std::int32_t words = 0;
};
struct PackedAlpha {
    std::unique_ptr<std::uint8_t[]> data;
    std::int32_t bytes = 0;
};

// Pack an image without row gaps (row r starts r * width values after the start). A null image,
// or one of no rows, yields no stream and length 0. The allocation holds kPackedStreamPadding
// zero units after the stream's length. width must not exceed 65000 so that every row
// length fits its 16-bit unit.
PackedPixels PackPixelRows(const std::uint16_t* pixels, int width, int height);
PackedAlpha PackAlphaRows(const std::uint8_t* alpha, int width, int height);

// Expands one packed row into `width` values at out (values beyond the row's runs are left as
// they are; values a run would put beyond width are dropped). Returns the row's length R, the
// distance to the next row.
std::size_t UnpackPixelRow(const std::uint16_t* row, std::uint16_t* out, int width);
std::size_t UnpackAlphaRow(const std::uint8_t* row, std::uint8_t* out, int width);

// One frame decoded and packed at once: the streams that DecodeSpriteRle into images cleared to
// 0, then PackPixelRows and PackAlphaRows, would give. When the data ends inside the frame,
// result.dataEnded is set and there are no streams.
struct PackedSpriteFrame {
    PackedPixels pixels;
    PackedAlpha alpha;
    SpriteDecodeResult result;
};

// Decodes and packs frames one row at a time, so that a row is packed while it is still in the
// cache; keeps its scratch rows and streams from one frame to the next.
class SpriteFramePacker {
public:
    // The frame of width x height pixels whose compressed rows begin at source[0].
    PackedSpriteFrame Pack(std::span<const std::uint16_t> source, int width, int height);

    // The same with the pixel stream written straight to pixelOut, which has room for
    // PixelRoom(width, height) units (the packer may write that far), and the opacity stream
    // left in the packer (alpha(), until the next call). The lengths are 0 when the data ended
    // inside the frame or it has no rows.
    SpriteDecodeResult PackInto(std::span<const std::uint16_t> source, int width, int height,
                                std::uint16_t* pixelOut, std::size_t& pixelWords,
                                std::size_t& alphaBytes);
    const std::uint8_t* alpha() const { return alpha_.data(); }
    static std::size_t PixelRoom(int width, int height);

private:
    std::vector<std::uint16_t> rowPixels_;
    std::vector<std::uint8_t> rowAlpha_;
    std::vector<std::uint64_t> masks_;
    std::vector<std::uint16_t> pixels_;
    std::vector<std::uint8_t> alpha_;
};

}  // namespace vud
