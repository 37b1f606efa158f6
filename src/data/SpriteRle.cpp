#include "data/SpriteRle.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vud {
namespace {

// Packs rows of T (16-bit pixels or opacity bytes) into units of T. Units 0-1 of a row hold R;
// storeLength writes it in the stream's way.
template <typename T, typename StoreLength>
std::vector<T> PackRows(const T* image, int width, int height, T endMark, StoreLength storeLength) {
    std::vector<T> out(PackedRowCapacity(width) * static_cast<std::size_t>(height));
    std::size_t pos = 0;
    for (int r = 0; r < height; ++r) {
        const T* row = image + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        const std::size_t start = pos;
        pos += 2;
        int c = 0;
        while (c < width) {
            const std::uint8_t k = ChooseRun(row + c, width - c);
            const int count = k & 0x7F;
            out[pos++] = static_cast<T>(k);
            if (k & kPackedFillFlag) {
                out[pos++] = row[c];
            } else {
                std::memcpy(&out[pos], row + c, sizeof(T) * static_cast<std::size_t>(count));
                pos += static_cast<std::size_t>(count);
            }
            c += count;
        }
        out[pos++] = endMark;
        storeLength(&out[start], static_cast<std::uint16_t>(pos - start));
    }
    out.resize(pos);
    return out;
}

template <typename T>
std::size_t UnpackRow(const T* row, T* out, int width, std::size_t length) {
    const std::size_t end = length > 0 ? length - 1 : 0;
    std::size_t pos = 2;
    int c = 0;
    while (pos < end) {
        const unsigned k = static_cast<unsigned>(row[pos++]) & 0xFF;
        const int count = static_cast<int>(k & 0x7F);
        const int n = std::min(count, width - c);
        if (k & kPackedFillFlag) {
            if (n > 0) std::fill_n(out + c, n, row[pos]);
            pos += 1;
        } else {
            if (n > 0) std::memcpy(out + c, row + pos, sizeof(T) * static_cast<std::size_t>(n));
            pos += static_cast<std::size_t>(count);
        }
        if (n > 0) c += n;
    }
    return length;
}

}  // namespace

SpriteDecodeResult DecodeSpriteRle(std::span<const std::uint16_t> source, std::uint16_t* pixels,
                                   std::uint8_t* alpha, int width, int height,
                                   std::ptrdiff_t pixelPitch, std::ptrdiff_t alphaPitch) {
    SpriteDecodeResult result;
    const std::size_t n = source.size();
    std::size_t pos = 0;
    auto dataEnded = [&] {
        result.dataEnded = true;
        result.dataEndedAt = pos;
        return result;
    };
    if (width < 0) width = 0;
    for (int r = 0; r < height; ++r) {
        std::uint16_t* prow = pixels ? pixels + (pixelPitch / 2) * r : nullptr;
        std::uint8_t* arow = alpha ? alpha + alphaPitch * r : nullptr;
        if (pos >= n) return dataEnded();
        ++pos;  // the row word: its length is not relied on
        int c = 0;
        for (;;) {
            if (pos >= n) return dataEnded();
            const std::size_t controlAt = pos;
            const std::uint16_t control = source[pos++];
            if (control == kSpriteRowEnd) break;
            const std::uint8_t a = control & 0xFF;
            const unsigned h = control >> 8;
            const int length = static_cast<int>(a == 0 || (h & 0x80) ? h & 0x7F : h);
            const int room = width - c;
            const int count = std::min(length, room);
            if (length > room && !result.runPastRow) {
                result.runPastRow = true;
                result.runPastRowAt = controlAt;
            }
            if (a == 0) {
                if (prow) std::fill_n(prow + c, count, std::uint16_t{0});
                if (arow) std::fill_n(arow + c, count, std::uint8_t{0});
                if (pos >= n) return dataEnded();
                ++pos;  // skipped whatever the fill flag says
            } else if (h & 0x80) {
                if (pos >= n) return dataEnded();
                const std::uint16_t value = source[pos++];
                if (prow) std::fill_n(prow + c, count, value);
                if (arow) std::fill_n(arow + c, count, a);
            } else {
                const std::size_t available = std::min<std::size_t>(length, n - pos);
                const int copied = std::min(count, static_cast<int>(available));
                if (prow && copied > 0)
                    std::memcpy(prow + c, &source[pos], 2 * static_cast<std::size_t>(copied));
                if (arow && copied > 0) std::fill_n(arow + c, copied, a);
                pos += available;
                if (available < static_cast<std::size_t>(length)) {
                    c += copied;
                    return dataEnded();
                }
            }
            c += count;
        }
        result.rowsDone = r + 1;
    }
    return result;
}

PackedPixels PackPixelRows(const std::uint16_t* pixels, int width, int height) {
    PackedPixels packed;
    if (!pixels || height <= 0 || width < 0) return packed;
    std::vector<std::uint16_t> rows = PackRows<std::uint16_t>(
        pixels, width, height, std::uint16_t{0x00FF}, [](std::uint16_t* row, std::uint16_t r) {
            row[0] = r;
            row[1] = 0;
        });
    packed.words = static_cast<std::int32_t>(rows.size());
    packed.data = std::make_unique<std::uint16_t[]>(rows.size() + kPackedStreamPadding);
    std::memcpy(packed.data.get(), rows.data(), rows.size() * 2);
    return packed;
}

PackedAlpha PackAlphaRows(const std::uint8_t* alpha, int width, int height) {
    PackedAlpha packed;
    if (!alpha || height <= 0 || width < 0) return packed;
    std::vector<std::uint8_t> rows = PackRows<std::uint8_t>(
        alpha, width, height, std::uint8_t{0xFF}, [](std::uint8_t* row, std::uint16_t r) {
            row[0] = static_cast<std::uint8_t>(r);
            row[1] = static_cast<std::uint8_t>(r >> 8);
        });
    packed.bytes = static_cast<std::int32_t>(rows.size());
    packed.data = std::make_unique<std::uint8_t[]>(rows.size() + kPackedStreamPadding);
    std::memcpy(packed.data.get(), rows.data(), rows.size());
    return packed;
}

std::size_t UnpackPixelRow(const std::uint16_t* row, std::uint16_t* out, int width) {
    return UnpackRow(row, out, width, row[0]);
}

std::size_t UnpackAlphaRow(const std::uint8_t* row, std::uint8_t* out, int width) {
    return UnpackRow(row, out, width, static_cast<std::size_t>(row[0] | row[1] << 8));
}

}  // namespace vud
