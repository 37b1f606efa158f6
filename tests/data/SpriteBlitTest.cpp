// Image buffers, the colour mix and the blit of packed icons.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/DibBuffer.h"
#include "data/SpriteRle.h"

namespace vud::test {
namespace {

// The blend as the rule states it, with plain divisions.
ColorRef ReferenceMix(ColorRef c1, ColorRef c2, std::uint32_t f) {
    f &= 0xFF;
    ColorRef out = 0;
    for (int s = 0; s < 24; s += 8) {
        const std::uint32_t a = (c1 >> s) & 0xFF, b = (c2 >> s) & 0xFF;
        out |= (a * f / 255 + b * (255 - f) / 255) << s;
    }
    return out;
}

std::uint16_t ReferenceBlend(std::uint16_t s, std::uint16_t d, std::uint32_t a) {
    const ColorRef m = ReferenceMix(ExpandPixel555(s), ExpandPixel555(d), a);
    return static_cast<std::uint16_t>((s & 0x8000) | ((m & 0xFF) >> 3) << 10 |
                                      (((m >> 8) & 0xFF) >> 3) << 5 | ((m >> 16) & 0xFF) >> 3);
}

TEST(DivideBy255, EqualsTheTruncatingDivisionForEveryProductOfTwoBytes) {
    for (std::uint32_t x = 0; x <= 255 * 255; ++x) ASSERT_EQ(DivideBy255(x), x / 255) << x;
}

TEST(MixColour, Examples) {
    EXPECT_EQ(MixColour(100, 200, 128) & 0xFF, 149u);  // 50 + 99, each part truncated
    const ColorRef a = 0x00123456, b = 0x00ABCDEF;
    EXPECT_EQ(MixColour(a, b, 255), a);
    EXPECT_EQ(MixColour(a, b, 0), b);
    EXPECT_EQ(MixColour(a, b, 256 + 77), MixColour(a, b, 77));
    EXPECT_EQ(MixColour(0xFFFFFFFF, 0xFFFFFFFF, 100) >> 24, 0u);
    for (std::uint32_t f = 0; f < 256; ++f)
        for (std::uint32_t v = 0; v < 256; v += 5)
            ASSERT_EQ(MixColour(v | (255 - v) << 8 | v / 2 << 16, 0x00FF8040, f),
                      ReferenceMix(v | (255 - v) << 8 | v / 2 << 16, 0x00FF8040, f));
}

TEST(BlendPixel555, WhiteAtHalfOverBlackAndEveryWeight) {
    // 248 * 128 / 255 truncates to 124; 124 >> 3 is 15. Bit 15 comes from the source.
    EXPECT_EQ(BlendPixel555(0x7FFF, 0x0000, 128), 15 << 10 | 15 << 5 | 15);
    EXPECT_EQ(BlendPixel555(0xFFFF, 0x0000, 128), 0x8000 | 15 << 10 | 15 << 5 | 15);
    EXPECT_EQ(BlendPixel555(0x7FFF, 0x8000, 128), 15 << 10 | 15 << 5 | 15);
    for (std::uint32_t a = 1; a < 255; ++a)
        for (std::uint32_t c = 0; c < 32; ++c) {
            const auto s = static_cast<std::uint16_t>(c << 10 | (31 - c) << 5 | c / 2);
            const auto d = static_cast<std::uint16_t>((31 - c) << 10 | c << 5 | 0x8000 | 7);
            ASSERT_EQ(BlendPixel555(s, d, a), ReferenceBlend(s, d, a)) << a << " " << c;
        }
}

TEST(DibBuffer, OddWidthsHaveRowsOfWidthTimesTwoPlusTwo) {
    EXPECT_EQ(DibStride(1), 4u);
    EXPECT_EQ(DibStride(3), 8u);
    EXPECT_EQ(DibStride(4), 8u);
    EXPECT_EQ(DibStride(33), 68u);
    // The clear covers exactly stride x height bytes.
    std::vector<std::uint16_t> buffer(DibStride(3) * 2 / 2 + 2, 0x5555);
    ClearDibBuffer(3, 2, buffer.data(), 0);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(buffer[i], 0) << i;
    EXPECT_EQ(buffer[8], 0x5555);
    auto allocated = AllocDibBuffer(3, 5);
    ASSERT_NE(allocated, nullptr);
    ClearDibBuffer(3, 5, allocated.get(), 0xFF);  // ASan: the allocation holds 8 x 5 bytes
    EXPECT_EQ(allocated[19], 0xFFFF);
}

// A test icon: every row differs, with opaque, transparent, soft and literal opacities, so that
// a blit that lost its place in the streams would show it.
struct Icon {
    int width, height;
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> alpha;
    PackedPixels packedPixels;
    PackedAlpha packedAlpha;
};

Icon MakeIcon(int width, int height) {
    Icon icon{width, height, {}, {}, {}, {}};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            icon.pixels.push_back(static_cast<std::uint16_t>((x * 3 + y * 7) % 32 << 10 |
                                                             (y * 5) % 32 << 5 | (x + y) % 32 |
                                                             ((x + y) % 5 == 0 ? 0x8000 : 0)));
            std::uint8_t a = 255;
            if ((x + y) % 7 == 0) a = 0;
            if (x > width - 3) a = static_cast<std::uint8_t>(40 * (x + y) % 256);
            if (y == 1 && x < 4) a = 0;
            icon.alpha.push_back(a);
        }
    icon.packedPixels = PackPixelRows(icon.pixels.data(), width, height);
    icon.packedAlpha = PackAlphaRows(icon.alpha.data(), width, height);
    return icon;
}

std::uint16_t Background(int x, int y) {
    return static_cast<std::uint16_t>((x * 11 + y * 3) % 32 << 10 | (x ^ y) % 32 << 5 |
                                      (x + y * 5) % 32 | 0x8000);
}

// Blits the icon into a background buffer of dw x dh (plus four guard words) and compares it
// with the pixel rule applied pixel by pixel.
void ExpectBlitMatchesRule(const Icon& icon, int dw, int dh, int px, int py) {
    const std::size_t strideWords = DibStride(dw) / 2;
    std::vector<std::uint16_t> buffer(strideWords * dh + 4);
    for (int y = 0; y < dh; ++y)
        for (std::size_t x = 0; x < strideWords; ++x)
            buffer[strideWords * y + x] = Background(static_cast<int>(x), y);
    std::fill(buffer.end() - 4, buffer.end(), 0x5555);
    std::vector<std::uint16_t> expected = buffer;
    for (int y = 0; y < icon.height; ++y)
        for (int x = 0; x < icon.width; ++x) {
            const std::int64_t dx = std::int64_t{px} + x, dy = std::int64_t{py} + y;
            if (dx < 0 || dy < 0 || dx >= dw || dy >= dh) continue;
            const std::size_t i = static_cast<std::size_t>(y * icon.width + x);
            std::uint16_t& d =
                expected[strideWords * static_cast<std::size_t>(dy) + static_cast<std::size_t>(dx)];
            if (icon.alpha[i] == 255)
                d = icon.pixels[i];
            else if (icon.alpha[i] != 0)
                d = ReferenceBlend(icon.pixels[i], d, icon.alpha[i]);
        }
    BlitPackedSprite(dw, dh, px, py, icon.width, icon.height, buffer.data(),
                     icon.packedPixels.data.get(), icon.packedAlpha.data.get());
    EXPECT_EQ(buffer, expected) << "at " << px << "," << py;
}

// Every blit test runs once for each set of instructions the blit has: the baseline (SSE2) and,
// on processors that have it, AVX2.
class BlitOnEachPath : public testing::TestWithParam<BlitPath> {
protected:
    void SetUp() override {
        if (!SetBlitPathForTesting(GetParam())) GTEST_SKIP() << "the processor lacks AVX2";
    }
    void TearDown() override { SetBlitPathForTesting(BlitPath::Best); }
};

INSTANTIATE_TEST_SUITE_P(Paths, BlitOnEachPath, testing::Values(BlitPath::Baseline, BlitPath::Avx2),
                         [](const testing::TestParamInfo<BlitPath>& path) {
                             return path.param == BlitPath::Avx2 ? "Avx2" : "Baseline";
                         });

TEST_P(BlitOnEachPath, EveryPlacementMatchesThePixelRule) {
    // Inside, cut at each of the four edges and corners, wholly outside; the destination has an
    // odd width (rows of 28 bytes). Rows above the buffer are passed over in both streams.
    const Icon icon = MakeIcon(9, 7);
    const struct {
        int x, y;
    } places[] = {
        {0, 0},  {4, 3},  {-3, 2}, {8, 1},  {2, -4}, {3, 6},   {-5, -5}, {7, 6},
        {-9, 0}, {13, 0}, {0, -7}, {0, 10}, {12, 9}, {-8, -6}, {4, -6},  {-8, 3},
    };
    for (const auto& p : places) ExpectBlitMatchesRule(icon, 13, 10, p.x, p.y);
    // A source exactly as large as the destination.
    ExpectBlitMatchesRule(icon, 9, 7, 0, 0);
}

TEST_P(BlitOnEachPath, PlacesNearTheIntLimitsDrawNothingAndOverflowNothing) {
    // Each place is far off the buffer; a position worked out in int would wrap around onto it
    // (or outside the buffer's memory).
    const Icon icon = MakeIcon(9, 7);
    const Icon wide = MakeIcon(700, 3);
    const int far[] = {INT_MAX, INT_MAX - 3, INT_MAX - 8, INT_MIN, INT_MIN + 5};
    for (int f : far) {
        ExpectBlitMatchesRule(icon, 13, 10, f, 0);
        ExpectBlitMatchesRule(icon, 13, 10, 0, f);
        ExpectBlitMatchesRule(icon, 13, 10, f, f);
        ExpectBlitMatchesRule(wide, 13, 10, f, 1);
    }
}

Icon IconFrom(int width, int height, std::vector<std::uint16_t> pixels,
              std::vector<std::uint8_t> alpha) {
    Icon icon{width, height, std::move(pixels), std::move(alpha), {}, {}};
    icon.packedPixels = PackPixelRows(icon.pixels.data(), width, height);
    icon.packedAlpha = PackAlphaRows(icon.alpha.data(), width, height);
    return icon;
}

TEST_P(BlitOnEachPath, BlendsExactlyForEveryWeightAndChannelValue) {
    // Column x has weight x; row y gives the source channels y, y + 11 and 31 - y, so every
    // (weight, channel value) pair occurs; the background varies the destination the same way.
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> alpha;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 256; ++x) {
            pixels.push_back(static_cast<std::uint16_t>(y << 10 | (y + 11) % 32 << 5 | (31 - y) |
                                                        (x % 3 ? 0x8000 : 0)));
            alpha.push_back(static_cast<std::uint8_t>(x));
        }
    ExpectBlitMatchesRule(IconFrom(256, 32, pixels, alpha), 260, 33, 1, 0);
}

TEST_P(BlitOnEachPath, RowsOfOneOpacityAndOneWeight) {
    // Whole rows transparent, opaque or of one weight, each row as one run.
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> alpha;
    const std::uint8_t rowWeights[] = {0, 255, 77, 0, 255, 1, 254, 128};
    for (std::uint8_t w : rowWeights)
        for (int x = 0; x < 40; ++x) {
            pixels.push_back(static_cast<std::uint16_t>((x * 5 + w) % 32 << 10 | x % 32 << 5 | 9));
            alpha.push_back(w);
        }
    const Icon icon = IconFrom(40, 8, pixels, alpha);
    for (int x : {0, -3, 5}) ExpectBlitMatchesRule(icon, 43, 9, x, 1);
    // Cut on both sides: the fill runs of opacity and pixels cross both edges.
    for (int x : {-1, -7, -17}) ExpectBlitMatchesRule(icon, 21, 9, x, 0);
}

TEST_P(BlitOnEachPath, RunsOfEveryLengthCutAtEveryColumn) {
    // Runs of 1 to 40 equal values (fills from 3 on) of both streams, their ends apart, cut on
    // the left, the right or both at every column.
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> alpha;
    const std::uint8_t weights[] = {0, 255, 90, 255, 0, 200};
    for (int y = 0; y < 4; ++y) {
        int length = 1 + y, pixelLength = 2 + 3 * y, k = 0, p = 0;
        for (int x = 0; x < 120; ++x) {
            if (--length == 0) length = 1 + (++k * 7 + y) % 40;
            if (--pixelLength == 0) pixelLength = 1 + (++p * 11 + y) % 37;
            alpha.push_back(weights[(k + y) % 6]);
            pixels.push_back(static_cast<std::uint16_t>((p * 9 + y) % 32 << 10 | p % 32 << 5 |
                                                        (p % 2 ? 0x8000 : 0) | (x & 1) * (y % 2)));
        }
    }
    const Icon icon = IconFrom(120, 4, pixels, alpha);
    for (int x = -119; x < 120; x += 3) {
        ExpectBlitMatchesRule(icon, 120, 4, x, 0);
        ExpectBlitMatchesRule(icon, 37, 4, x / 2, 0);
    }
}

TEST_P(BlitOnEachPath, RandomRowsOfEveryWidthUpToSeventy) {
    // Widths around the blocks of 8 and 16 pixels, opacities that change in stretches of every
    // length (0, 255 and weights mixed within a block, or one kind for a whole block).
    std::uint32_t seed = 99;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int width = 1; width <= 70; ++width) {
        std::vector<std::uint16_t> pixels;
        std::vector<std::uint8_t> alpha;
        std::uint8_t a = 0;
        for (int i = 0; i < width * 6; ++i) {
            if (next() % 5 == 0) {
                static const std::uint8_t kinds[] = {0, 255, 0, 255, 1, 128, 254};
                a = next() % 3 ? kinds[next() % 7] : static_cast<std::uint8_t>(next());
            }
            alpha.push_back(a);
            pixels.push_back(next() % 4 && !pixels.empty() ? pixels.back()
                                                           : static_cast<std::uint16_t>(next()));
        }
        const Icon icon = IconFrom(width, 6, pixels, alpha);
        ExpectBlitMatchesRule(icon, width + 3, 7, 1, 0);
        ExpectBlitMatchesRule(icon, width, 6, -(width / 3), 1);
    }
}

TEST_P(BlitOnEachPath, WideIconsBeyondTheStackRow) {
    const Icon icon = MakeIcon(700, 3);
    ExpectBlitMatchesRule(icon, 701, 4, 0, 1);
    ExpectBlitMatchesRule(icon, 600, 3, -50, 0);
}

TEST_P(BlitOnEachPath, TallIconsCutAcrossBandsAndRowsOfLongFills) {
    // The rows of an icon are unpacked some dozens at a time: a tall icon is cut above and
    // below at places inside and between those bands.
    const Icon tall = MakeIcon(40, 150);
    for (int y : {0, -1, -35, -37, -71, -149, 3, 60, 99})
        ExpectBlitMatchesRule(tall, 43, 110, y % 2 ? 1 : -2, y);
    // Rows of 300 pixels of one value and one weight: fills of 126 in both streams.
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> alpha;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 300; ++x) {
            pixels.push_back(static_cast<std::uint16_t>(y * 6000 + 77));
            alpha.push_back(static_cast<std::uint8_t>(y * 60));
        }
    const Icon fills = IconFrom(300, 5, pixels, alpha);
    ExpectBlitMatchesRule(fills, 301, 5, 0, 0);
    ExpectBlitMatchesRule(fills, 200, 6, -50, 1);
    // Rows too wide for the scratch rows on the stack.
    const Icon veryWide = MakeIcon(9000, 2);
    ExpectBlitMatchesRule(veryWide, 9001, 3, 1, 1);
    ExpectBlitMatchesRule(veryWide, 8500, 2, -300, 0);
}

TEST_P(BlitOnEachPath, OpaqueCopiesBitFifteenAndTransparentLeavesTheBuffer) {
    const std::uint16_t pixels[] = {0x8001, 0x7C00, 0x03E0};
    const std::uint8_t alpha[] = {255, 0, 128};
    const PackedPixels pp = PackPixelRows(pixels, 3, 1);
    const PackedAlpha pa = PackAlphaRows(alpha, 3, 1);
    std::vector<std::uint16_t> buffer(4, 0x1234);
    BlitPackedSprite(3, 1, 0, 0, 3, 1, buffer.data(), pp.data.get(), pa.data.get());
    EXPECT_EQ(buffer[0], 0x8001);
    EXPECT_EQ(buffer[1], 0x1234);
    EXPECT_EQ(buffer[2], BlendPixel555(0x03E0, 0x1234, 128));
    EXPECT_EQ(buffer[3], 0x1234);  // the two bytes after an odd-width row belong to no pixel
    // Null streams draw nothing.
    BlitPackedSprite(3, 1, 0, 0, 3, 1, buffer.data(), nullptr, nullptr);
    EXPECT_EQ(buffer[0], 0x8001);
}

}  // namespace
}  // namespace vud::test
