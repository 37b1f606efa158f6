// The icon file's run-length code and the packed streams.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "data/SpriteRle.h"
#include "data/SpriteWriter.h"
#include "support/PlainPacking.h"

namespace vud::test {
namespace {

using Words = std::vector<std::uint16_t>;
using Bytes = std::vector<std::uint8_t>;

Words PackRow(const Words& row) {
    PackedPixels p = PackPixelRows(row.data(), static_cast<int>(row.size()), 1);
    return Words(p.data.get(), p.data.get() + p.words);
}

Bytes PackRow(const Bytes& row) {
    PackedAlpha p = PackAlphaRows(row.data(), static_cast<int>(row.size()), 1);
    return Bytes(p.data.get(), p.data.get() + p.bytes);
}

// The control units of a packed row (units 2 .. R-2), for the 16-bit stream.
std::vector<int> Controls(const Words& packed) {
    std::vector<int> k;
    for (std::size_t pos = 2; pos + 1 < packed[0];) {
        k.push_back(packed[pos]);
        pos += (packed[pos] & 0x80) ? 2 : 1 + (packed[pos] & 0x7F);
    }
    return k;
}

Words Distinct(int n) {
    Words w;
    for (int i = 0; i < n; ++i) w.push_back(static_cast<std::uint16_t>(1000 + i));
    return w;
}

TEST(ChooseRun, RuleForWordsAndBytes) {
    struct Case {
        std::vector<int> values;
        int expected;  // fill flag | count
    } cases[] = {
        {{5, 5, 5, 7}, 0x83},
        {{5, 5, 5, 5, 5}, 0x85},
        {{5, 5, 7, 7, 7}, 0x02},  // two equal values stay in a literal, three end it
        {{1, 2, 2, 3, 3}, 0x05},  // pairs inside a literal
        {{1, 2, 2}, 0x03},        // two at the end of the row are no fill
        {{4, 4}, 0x02},
        {{9}, 0x01},
        {{1, 2, 3, 3, 3, 3}, 0x02},
    };
    for (const Case& c : cases) {
        Words w(c.values.begin(), c.values.end());
        Bytes b(c.values.begin(), c.values.end());
        const int n = static_cast<int>(c.values.size());
        EXPECT_EQ(ChooseRun(w.data(), n), c.expected) << "words, first " << c.values[0];
        EXPECT_EQ(ChooseRun(b.data(), n), c.expected) << "bytes, first " << c.values[0];
    }
    Words same(300, 7);
    EXPECT_EQ(ChooseRun(same.data(), 300), 0x80 | 126);
    Words different = Distinct(300);
    EXPECT_EQ(ChooseRun(different.data(), 300), 126);
}

TEST(PackRows, WorkedExampleEightPixelsToNineWords) {
    const std::uint16_t A = 0x7C00, B = 0x03E0, C = 0x801F;
    EXPECT_EQ(PackRow(Words{A, A, A, B, C, C, C, C}),
              (Words{9, 0, 0x0083, A, 0x0001, B, 0x0084, C, 0x00FF}));
}

TEST(PackRows, RunSplitsOfLongRows) {
    EXPECT_EQ(Controls(PackRow(Words(200, 42))), (std::vector<int>{0x80 | 126, 0x80 | 74}));
    EXPECT_EQ(Controls(PackRow(Distinct(300))), (std::vector<int>{126, 126, 48}));
    EXPECT_EQ(PackRow(Distinct(300))[0], 306);
    // A one-pixel row: two header units, a literal of one, the value, the end mark.
    EXPECT_EQ(PackRow(Words{0x1234}), (Words{5, 0, 0x0001, 0x1234, 0x00FF}));
}

TEST(PackRows, OpacityStreamHasTheSameDesign) {
    EXPECT_EQ(PackRow(Bytes{0, 0, 0, 255, 9, 9, 9, 9}),
              (Bytes{9, 0, 0x83, 0, 0x01, 255, 0x84, 9, 0xFF}));
    const Bytes wide = PackRow(Bytes(300, 255));
    // 300 equal values: fills of 126, 126 and 48; R = 9 as a little-endian 16-bit value.
    EXPECT_EQ(wide, (Bytes{9, 0, 0x80 | 126, 255, 0x80 | 126, 255, 0x80 | 48, 255, 0xFF}));
    Bytes different(300);
    for (int i = 0; i < 300; ++i)
        different[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i % 2 ? i : 255 - i);
    const Bytes packed = PackRow(different);
    EXPECT_EQ(packed.size(), 306u);
    EXPECT_EQ(packed[0] | packed[1] << 8, 306);
}

TEST(PackRows, SameAsValueByValueForEveryWidthAndStretchOfEqualValues) {
    // Widths around the mask words (64) and the longest run (126), rows of equal stretches of
    // every length (pairs, triples, runs of 126 and more) among differing values.
    std::mt19937 rng(21);
    std::vector<int> widths;
    for (int w = 1; w <= 70; ++w) widths.push_back(w);
    for (int w : {125, 126, 127, 128, 129, 190, 252, 253, 254, 300, 1000}) widths.push_back(w);
    for (int width : widths) {
        const int height = 4;
        Words pixels;
        Bytes alpha;
        for (int r = 0; r < height; ++r) {
            const int longest = r == 3 ? 300 : 1 + r * 3;  // the last row has long stretches
            for (int x = 0; x < width;) {
                const int n = std::min<int>(width - x, 1 + static_cast<int>(rng() % longest));
                const auto value = static_cast<std::uint16_t>(rng() % 3 ? rng() : 0);
                const auto weight = static_cast<std::uint8_t>(rng() % 4 ? rng() % 3 * 127 : rng());
                pixels.insert(pixels.end(), static_cast<std::size_t>(n), value);
                alpha.insert(alpha.end(), static_cast<std::size_t>(n), weight);
                x += n;
            }
        }
        const PackedPixels pp = PackPixelRows(pixels.data(), width, height);
        const PackedAlpha pa = PackAlphaRows(alpha.data(), width, height);
        EXPECT_EQ(Words(pp.data.get(), pp.data.get() + pp.words),
                  PlainPackRows(pixels.data(), width, height))
            << width;
        EXPECT_EQ(Bytes(pa.data.get(), pa.data.get() + pa.bytes),
                  PlainPackRows(alpha.data(), width, height))
            << width;
        // The padding after each stream is zero.
        for (int i = 0; i < kPackedStreamPadding; ++i) {
            EXPECT_EQ(pp.data[static_cast<std::size_t>(pp.words + i)], 0) << width;
            EXPECT_EQ(pa.data[static_cast<std::size_t>(pa.bytes + i)], 0) << width;
        }
    }
}

TEST(PackRows, AbsentImageOrNoRowsGiveNoStream) {
    EXPECT_EQ(PackPixelRows(nullptr, 4, 4).words, 0);
    EXPECT_EQ(PackPixelRows(nullptr, 4, 4).data, nullptr);
    EXPECT_EQ(PackAlphaRows(nullptr, 4, 4).bytes, 0);
    const std::uint16_t one = 1;
    EXPECT_EQ(PackPixelRows(&one, 1, 0).words, 0);
}

TEST(PackRows, UnpackGivesBackEveryRow) {
    std::mt19937 rng(7);
    for (int width : {1, 2, 3, 31, 127, 128, 300}) {
        const int height = 5;
        Words pixels(static_cast<std::size_t>(width * height));
        Bytes alpha(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            // Short stretches of equal values so that both kinds of run occur.
            pixels[i] = (i > 0 && rng() % 3) ? pixels[i - 1] : static_cast<std::uint16_t>(rng());
            alpha[i] =
                (i > 0 && rng() % 4) ? alpha[i - 1] : static_cast<std::uint8_t>(rng() % 3 * 127);
        }
        PackedPixels pp = PackPixelRows(pixels.data(), width, height);
        PackedAlpha pa = PackAlphaRows(alpha.data(), width, height);
        Words outPixels(pixels.size());
        Bytes outAlpha(alpha.size());
        std::size_t p = 0, a = 0;
        for (int r = 0; r < height; ++r) {
            p += UnpackPixelRow(pp.data.get() + p, outPixels.data() + r * width, width);
            a += UnpackAlphaRow(pa.data.get() + a, outAlpha.data() + r * width, width);
        }
        EXPECT_EQ(p, static_cast<std::size_t>(pp.words)) << width;
        EXPECT_EQ(a, static_cast<std::size_t>(pa.bytes)) << width;
        EXPECT_EQ(outPixels, pixels) << width;
        EXPECT_EQ(outAlpha, alpha) << width;
    }
}

// Decodes into images of width x height prefilled with a marker, pitch = width.
struct Decoded {
    Words pixels;
    Bytes alpha;
    SpriteDecodeResult result;
};

Decoded Decode(const Words& source, int width, int height, std::uint16_t marker = 0x5555) {
    Decoded d;
    d.pixels.assign(static_cast<std::size_t>(width * height), marker);
    d.alpha.assign(d.pixels.size(), 0x55);
    d.result =
        DecodeSpriteRle(source, d.pixels.data(), d.alpha.data(), width, height, width * 2, width);
    return d;
}

TEST(DecodeSpriteRle, RunKinds) {
    // Row 0: fill of 2 at opacity 0x40, literal of 2 at 0xFF. Row 1: a transparent run of 1
    // whose fill flag is clear still skips one word (0xFFFF here, not the row end), then a
    // transparent run with the fill flag set and a fill of 2.
    const Words source = {9,      0x8240, 0x1111, 0x02FF, 0x2222, 0x3333, 0xFFFF, 0,
                          0x0100, 0xFFFF, 0x8100, 0x0000, 0x8280, 0x4444, 0xFFFF};
    const Decoded d = Decode(source, 4, 2);
    EXPECT_TRUE(d.result.ok());
    EXPECT_EQ(d.result.rowsDone, 2);
    EXPECT_EQ(d.pixels, (Words{0x1111, 0x1111, 0x2222, 0x3333, 0, 0, 0x4444, 0x4444}));
    EXPECT_EQ(d.alpha, (Bytes{0x40, 0x40, 0xFF, 0xFF, 0, 0, 0x80, 0x80}));
}

TEST(DecodeSpriteRle, RowOfOnlyTheEndWordProducesNothingAndNextRowIsOnePitchOn) {
    const Words source = {2, 0xFFFF, 4, 0x83FF, 0x7777, 0xFFFF};
    const Decoded d = Decode(source, 3, 2);
    EXPECT_TRUE(d.result.ok());
    EXPECT_EQ(d.pixels, (Words{0x5555, 0x5555, 0x5555, 0x7777, 0x7777, 0x7777}));
}

TEST(DecodeSpriteRle, PitchesAndNoOpacityImage) {
    const Words source = {5, 0x02FF, 0xAAAA, 0xBBBB, 0xFFFF, 5, 0x02FF, 0xCCCC, 0xDDDD, 0xFFFF};
    Words pixels(8, 0x5555);  // pitch of 4 pixels: 8 bytes
    const SpriteDecodeResult r = DecodeSpriteRle(source, pixels.data(), nullptr, 2, 2, 8, 0);
    EXPECT_TRUE(r.ok());
    EXPECT_EQ(pixels, (Words{0xAAAA, 0xBBBB, 0x5555, 0x5555, 0xCCCC, 0xDDDD, 0x5555, 0x5555}));
}

TEST(DecodeSpriteRle, DamageIsCutOffInsideTheImages) {
    struct Case {
        const char* why;
        Words source;
        int width, height;
        bool pastRow, dataEnded;
        std::size_t at;
    } cases[] = {
        {"fill longer than the row", {0, 0x85FF, 1, 0xFFFF}, 3, 1, true, false, 1},
        {"literal longer than the row", {0, 0x04FF, 1, 2, 3, 4, 0xFFFF}, 2, 1, true, false, 1},
        {"transparent run longer than the row", {0, 0x7F00, 0, 0xFFFF}, 2, 1, true, false, 1},
        {"literal past the data", {0, 0x05FF, 1, 2}, 8, 1, false, true, 4},
        {"fill value missing", {0, 0x85FF}, 8, 1, false, true, 2},
        {"skipped word missing", {0, 0x0500}, 8, 1, false, true, 2},
        {"no end word", {0, 0x01FF, 7}, 8, 1, false, true, 3},
        {"rows missing", {0, 0xFFFF}, 8, 3, false, true, 2},
        {"empty data", {}, 8, 1, false, true, 0},
    };
    for (const Case& c : cases) {
        // Guard words around the images catch writes outside them (and ASan reads outside the
        // source).
        const std::size_t n = static_cast<std::size_t>(c.width * c.height);
        Words pixels(n + 2, 0x5555);
        Bytes alpha(n + 2, 0x55);
        const SpriteDecodeResult r = DecodeSpriteRle(c.source, pixels.data() + 1, alpha.data() + 1,
                                                     c.width, c.height, c.width * 2, c.width);
        EXPECT_EQ(r.runPastRow, c.pastRow) << c.why;
        EXPECT_EQ(r.dataEnded, c.dataEnded) << c.why;
        EXPECT_EQ(c.pastRow ? r.runPastRowAt : r.dataEndedAt, c.at) << c.why;
        EXPECT_EQ(pixels.front(), 0x5555) << c.why;
        EXPECT_EQ(pixels.back(), 0x5555) << c.why;
        EXPECT_EQ(alpha.front(), 0x55) << c.why;
        EXPECT_EQ(alpha.back(), 0x55) << c.why;
    }
}

TEST(EncodeSpriteRle, DecodesBackToTheImage) {
    std::mt19937 rng(11);
    for (int width : {1, 5, 64, 130, 300}) {
        const int height = 4;
        const std::size_t n = static_cast<std::size_t>(width * height);
        Words pixels(n);
        Bytes alpha(n);
        for (std::size_t i = 0; i < n; ++i) {
            static const std::uint8_t levels[] = {0, 255, 255, 128, 1, 254};
            alpha[i] = (i > 0 && rng() % 8) ? alpha[i - 1] : levels[rng() % 6];
            pixels[i] = (i > 0 && rng() % 2) ? pixels[i - 1] : static_cast<std::uint16_t>(rng());
        }
        // A long opaque fill: a fill of 127 at opacity 255 would read as the row end.
        std::fill_n(alpha.begin(), std::min<std::size_t>(n, 200), 255);
        std::fill_n(pixels.begin(), std::min<std::size_t>(n, 200), 0x1234);
        for (std::size_t i = 0; i < n; ++i)
            if (alpha[i] == 0) pixels[i] = 0;
        const Words coded = EncodeSpriteRle(pixels.data(), alpha.data(), width, height);
        const Decoded d = Decode(coded, width, height);
        EXPECT_TRUE(d.result.ok()) << width;
        EXPECT_EQ(d.pixels, pixels) << width;
        EXPECT_EQ(d.alpha, alpha) << width;
        // Every row word holds the row's length.
        std::size_t pos = 0;
        for (int r = 0; r < height; ++r) {
            const std::size_t len = coded[pos];
            ASSERT_GE(len, 2u);
            EXPECT_EQ(coded[pos + len - 1], 0xFFFF);
            pos += len;
        }
        EXPECT_EQ(pos, coded.size());
    }
}

}  // namespace
}  // namespace vud::test
