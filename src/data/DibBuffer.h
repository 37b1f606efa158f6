#pragma once
// Image buffers of 16-bit 5-5-5 pixels (bits 14-10 red, 9-5 green, 4-0 blue, bit 15 carried
// along) and the blit that draws a packed icon into one with its opacities. A buffer holds
// `height` rows, top row first, each DibStride(width) bytes apart: width * 2 rounded up to a
// multiple of 4, the row layout of a 16-bit device-independent bitmap. Pixels are stored in the
// host's byte order (little-endian on every platform the program runs on).

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vud {

// COLORREF: red in bits 0-7, green in 8-15, blue in 16-23, bits 24-31 zero.
using ColorRef = std::uint32_t;

// Row distance in bytes of a buffer `width` pixels wide.
constexpr std::size_t DibStride(int width) {
    return width <= 0 ? 0 : (static_cast<std::size_t>(width) * 2 + 3) & ~std::size_t{3};
}

// x / 255 truncated, exact for 0 <= x <= 65535 (all products of two bytes), without a division.
constexpr std::uint32_t DivideBy255(std::uint32_t x) {
    return (x + 1 + (x >> 8)) >> 8;
}

// A new buffer of DibStride(width) * height bytes, content undefined; empty sizes give an empty
// buffer.
std::unique_ptr<std::uint16_t[]> AllocDibBuffer(int width, int height);
// Sets all DibStride(width) * height bytes to byteValue (0 gives black).
void ClearDibBuffer(int width, int height, std::uint16_t* buffer, std::uint8_t byteValue);

// Draws a frame's packed streams (SpriteRle.h) into the buffer with its top-left corner at
// (dstX, dstY), cut at the buffer's edges. Opacity 0 leaves the buffer pixel, 255 copies the
// source pixel, anything else blends it (BlendPixel555). Null streams draw nothing. The streams
// must be as PackPixelRows and PackAlphaRows make them, padding included (the blit reads up to
// kPackedStreamPadding units past a stream's end).
void BlitPackedSprite(int dstWidth, int dstHeight, int dstX, int dstY, int srcWidth, int srcHeight,
                      std::uint16_t* dst, const std::uint16_t* packedPixels,
                      const std::uint8_t* packedAlpha);

// One icon as the picker, the Button page and `vudcli icons --over-black` show it: the buffer
// (DibStride(width) * height bytes) cleared to black, then the icon's packed streams blitted at
// its top-left. The one recipe for drawing an icon; null streams leave the buffer black.
void DrawIconOverBlack(int width, int height, const std::uint16_t* packedPixels,
                       const std::uint8_t* packedAlpha, std::uint16_t* buffer);

// Which instructions the blit uses: the best the processor has (AVX2 where there is, otherwise
// the baseline), or, for tests, one of them. Returns false, changing nothing that matters, when
// the processor lacks the one asked for.
enum class BlitPath { Best, Baseline, Avx2 };
bool SetBlitPathForTesting(BlitPath path);

// Per colour byte: (byte of c1 * f) / 255 + (byte of c2 * (255 - f)) / 255, each division
// truncated; only the low 8 bits of f count; bits 24-31 of the result are 0.
ColorRef MixColour(ColorRef c1, ColorRef c2, std::uint32_t weight);

// The 5-5-5 word expanded to a COLORREF without replicating the high bits: channel << 3.
constexpr ColorRef ExpandPixel555(std::uint16_t w) {
    return (((w >> 10) & 31u) << 3) | ((((w >> 5) & 31u) << 3) << 8) | (((w & 31u) << 3) << 16);
}

// The source pixel blended over the destination with weight a (1-254): MixColour of the expanded
// pixels, each channel shifted back to 5 bits, bit 15 from the source.
constexpr std::uint16_t BlendPixel555(std::uint16_t s, std::uint16_t d, std::uint32_t a) {
    const std::uint32_t b = 255 - a;
    const std::uint32_t r =
        (DivideBy255(((s >> 10) & 31u) * 8 * a) + DivideBy255(((d >> 10) & 31u) * 8 * b)) >> 3;
    const std::uint32_t g =
        (DivideBy255(((s >> 5) & 31u) * 8 * a) + DivideBy255(((d >> 5) & 31u) * 8 * b)) >> 3;
    const std::uint32_t bl = (DivideBy255((s & 31u) * 8 * a) + DivideBy255((d & 31u) * 8 * b)) >> 3;
    return static_cast<std::uint16_t>((s & 0x8000u) | r << 10 | g << 5 | bl);
}

}  // namespace vud
