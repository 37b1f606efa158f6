#include "data/DibBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "data/SpriteRle.h"

namespace vud {

std::unique_ptr<std::uint16_t[]> AllocDibBuffer(int width, int height) {
    const std::size_t bytes = height > 0 ? DibStride(width) * static_cast<std::size_t>(height) : 0;
    return std::make_unique_for_overwrite<std::uint16_t[]>(bytes / 2);
}

void ClearDibBuffer(int width, int height, std::uint16_t* buffer, std::uint8_t byteValue) {
    if (!buffer || height <= 0) return;
    std::memset(buffer, byteValue, DibStride(width) * static_cast<std::size_t>(height));
}

ColorRef MixColour(ColorRef c1, ColorRef c2, std::uint32_t weight) {
    const std::uint32_t f = weight & 0xFF;
    ColorRef result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t b1 = (c1 >> shift) & 0xFF;
        const std::uint32_t b2 = (c2 >> shift) & 0xFF;
        result |= (DivideBy255(b1 * f) + DivideBy255(b2 * (255 - f))) << shift;
    }
    return result;
}

void BlitPackedSprite(int dstWidth, int dstHeight, int dstX, int dstY, int srcWidth, int srcHeight,
                      std::uint16_t* dst, const std::uint16_t* packedPixels,
                      const std::uint8_t* packedAlpha) {
    if (!dst || !packedPixels || !packedAlpha || srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 ||
        dstHeight <= 0)
        return;
    // Source columns [skip, colEnd) are drawn, to destination columns from x0 on.
    const int colEnd = dstX + srcWidth >= dstWidth ? dstWidth - dstX : srcWidth;
    const int skip = dstX < 0 ? -dstX : 0;
    if (colEnd <= skip) return;
    const int x0 = dstX + skip;
    const std::size_t strideWords = DibStride(dstWidth) / 2;

    // One source row of pixels; the opacities are walked as runs straight from their stream.
    std::uint16_t stackRow[512];
    std::vector<std::uint16_t> heapRow;
    std::uint16_t* row = stackRow;
    if (colEnd > 512) {
        heapRow.resize(static_cast<std::size_t>(colEnd));
        row = heapRow.data();
    }

    const std::uint16_t* prow = packedPixels;
    const std::uint8_t* arow = packedAlpha;
    for (int i = 0; i < srcHeight; ++i) {
        const std::size_t pixelLength = prow[0];
        const std::size_t alphaLength = static_cast<std::size_t>(arow[0] | arow[1] << 8);
        const int y = dstY + i;
        if (y >= dstHeight) break;
        if (y >= 0) {
            UnpackPixelRow(prow, row, colEnd);
            // out[x - skip] is the destination pixel of source column x.
            std::uint16_t* out = dst + strideWords * static_cast<std::size_t>(y) + x0;
            const std::size_t end = alphaLength > 0 ? alphaLength - 1 : 0;
            std::size_t pos = 2;
            int c = 0;
            while (pos < end && c < colEnd) {
                const unsigned k = arow[pos++];
                const int count = static_cast<int>(k & 0x7F);
                const int from = std::max(c, skip);
                const int to = std::min(c + count, colEnd);
                if (k & kPackedFillFlag) {
                    const std::uint32_t a = arow[pos++];
                    if (from < to) {
                        if (a == 255) {
                            std::memcpy(out + (from - skip), row + from,
                                        2 * static_cast<std::size_t>(to - from));
                        } else if (a != 0) {
                            for (int x = from; x < to; ++x)
                                out[x - skip] = BlendPixel555(row[x], out[x - skip], a);
                        }
                    }
                } else {
                    const std::uint8_t* values = arow + pos;  // values[x - c] is column x's
                    for (int x = from; x < to; ++x) {
                        const std::uint32_t a = values[x - c];
                        if (a == 255)
                            out[x - skip] = row[x];
                        else if (a != 0)
                            out[x - skip] = BlendPixel555(row[x], out[x - skip], a);
                    }
                    pos += static_cast<std::size_t>(count);
                }
                c += count;
            }
        }
        prow += pixelLength;
        arow += alphaLength;
    }
}

}  // namespace vud
