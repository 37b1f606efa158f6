#include "data/DibBuffer.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "data/SpriteRle.h"

namespace vud {
namespace {

void BlendSpanScalar(const std::uint16_t* src, std::uint16_t* dst, const std::uint8_t* alpha,
                     int n) {
    for (int x = 0; x < n; ++x) {
        const std::uint32_t a = alpha[x];
        if (a == 255)
            dst[x] = src[x];
        else if (a != 0)
            dst[x] = BlendPixel555(src[x], dst[x], a);
    }
}

// What BlitRows needs: the clipped source columns [skip, colEnd), drawn from column x0 of the
// destination on, and scratch rows for both streams (`pitch` units apart, at least colEnd +
// kRowSlack) for a band of up to bandRows rows (at most kMaxBandRows).
struct BlitArgs {
    std::uint16_t* dst;
    std::size_t strideWords;
    int x0, skip, colEnd, dstY, dstHeight, srcHeight;
    const std::uint16_t* packedPixels;
    const std::uint8_t* packedAlpha;
    std::uint16_t* scratchPixels;
    std::uint8_t* scratchAlpha;
    std::size_t pitch;
    int bandRows;
};

constexpr int kMaxBandRows = 64;

#if defined(__SSE2__)

// Units after each scratch row for the blocks that the row unpacking (DibBufferUnpack.inc) writes
// past the row: up to 32 after its last column, or 15 after the end of a run of up to 126.
constexpr int kRowSlack = 128 + 32;

// The blend of eight or sixteen pixels in 16-bit lanes (weights 0-255 in the low bytes). A
// channel times 8 (at most 248) times a weight w of 0-254, divided by 255 and truncated, equals
// the high half of (channel * 8) * (w * 257 + 1): the multiplier exceeds w * 65536 / 255 by at
// most 1, and the error that adds, at most 248 / 65536, stays below the 1/255 that separates a
// quotient from the next whole number. The multiplier of 255 - w is 1 - (w * 257 + 1) in 16 bits.
// Weight 255 (whose multiplier would not fit) gives the source, weight 0 the destination; both
// are chosen by mask.

namespace sse2 {

inline __m128i Load(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
inline void Store(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

inline __m128i Blend8(__m128i s, __m128i d, __m128i a) {
    const __m128i m8 = _mm_set1_epi16(0xF8);
    const __m128i ka = _mm_add_epi16(_mm_or_si128(a, _mm_slli_epi16(a, 8)), _mm_set1_epi16(1));
    const __m128i kb = _mm_sub_epi16(_mm_set1_epi16(1), ka);
    // Each channel times 8, then the mixed channel (at most 255).
    const __m128i red = _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(_mm_srli_epi16(s, 7), m8), ka),
                                      _mm_mulhi_epu16(_mm_and_si128(_mm_srli_epi16(d, 7), m8), kb));
    const __m128i green =
        _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(_mm_srli_epi16(s, 2), m8), ka),
                      _mm_mulhi_epu16(_mm_and_si128(_mm_srli_epi16(d, 2), m8), kb));
    const __m128i blue =
        _mm_add_epi16(_mm_mulhi_epu16(_mm_and_si128(_mm_slli_epi16(s, 3), m8), ka),
                      _mm_mulhi_epu16(_mm_and_si128(_mm_slli_epi16(d, 3), m8), kb));
    __m128i out = _mm_and_si128(s, _mm_set1_epi16(static_cast<short>(0x8000)));
    out = _mm_or_si128(out, _mm_slli_epi16(_mm_and_si128(red, m8), 7));
    out = _mm_or_si128(out, _mm_slli_epi16(_mm_and_si128(green, m8), 2));
    out = _mm_or_si128(out, _mm_srli_epi16(blue, 3));
    const __m128i keep = _mm_cmpeq_epi16(a, _mm_setzero_si128());
    const __m128i copy = _mm_cmpeq_epi16(a, _mm_set1_epi16(255));
    out = _mm_andnot_si128(_mm_or_si128(keep, copy), out);
    return _mm_or_si128(out, _mm_or_si128(_mm_and_si128(keep, d), _mm_and_si128(copy, s)));
}

// Copies n pixels. Short rows are the common case; a library copy of a variable length is often
// a string instruction whose start-up costs more than the copy.
inline void CopyPixels(std::uint16_t* dst, const std::uint16_t* src, int n) {
    int x = 0;
    for (; x + 8 <= n; x += 8) Store(dst + x, Load(src + x));
    if (x + 4 <= n) {
        std::uint64_t four;
        std::memcpy(&four, src + x, 8);
        std::memcpy(dst + x, &four, 8);
        x += 4;
    }
    for (; x < n; ++x) dst[x] = src[x];
}

// A whole row, eight pixels at a time: blocks of weights 0 and 255 only take the source where
// the weight is 255 (no branch on which), the others are blended.
inline void BlendRow(const std::uint16_t* src, std::uint16_t* dst, const std::uint8_t* alpha,
                     int n) {
    int x = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; x + 8 <= n; x += 8) {
        const __m128i a8 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha + x));
        const __m128i solid = _mm_cmpeq_epi8(a8, opaque);
        const int hard = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a8, zero), solid)) & 0xFF;
        const __m128i s = Load(src + x);
        const __m128i d = Load(dst + x);
        __m128i out;
        if (hard == 0xFF) {
            const __m128i m = _mm_unpacklo_epi8(solid, solid);
            out = _mm_or_si128(_mm_and_si128(m, s), _mm_andnot_si128(m, d));
        } else {
            out = Blend8(s, d, _mm_unpacklo_epi8(a8, zero));
        }
        Store(dst + x, out);
    }
    BlendSpanScalar(src + x, dst + x, alpha + x, n - x);
}

// The blocks of the row unpacking: sixteen values repeated from one, or copied.
inline void FillBlock(std::uint8_t* out, std::uint8_t value) {
    Store(out, _mm_set1_epi8(static_cast<char>(value)));
}
inline void CopyBlock(std::uint8_t* out, const std::uint8_t* from) {
    Store(out, Load(from));
}
inline void FillBlock(std::uint16_t* out, std::uint16_t value) {
    const __m128i v = _mm_set1_epi16(static_cast<short>(value));
    Store(out, v);
    Store(out + 8, v);
}
inline void CopyBlock(std::uint16_t* out, const std::uint16_t* from) {
    Store(out, Load(from));
    Store(out + 8, Load(from + 8));
}

#include "data/DibBufferUnpack.inc"

#include "data/DibBufferRows.inc"

}  // namespace sse2

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define VUD_HAVE_AVX2_BLIT 1

// The same with 256-bit registers, for processors that have AVX2 (chosen when the blit runs).
// Everything from here to the end of the namespace is compiled for AVX2.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif

namespace avx2 {

inline __m256i Load(const void* p) {
    return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
inline void Store(void* p, __m256i v) {
    _mm256_storeu_si256(static_cast<__m256i*>(p), v);
}

inline __m256i Blend16(__m256i s, __m256i d, __m256i a) {
    const __m256i m8 = _mm256_set1_epi16(0xF8);
    const __m256i ka =
        _mm256_add_epi16(_mm256_or_si256(a, _mm256_slli_epi16(a, 8)), _mm256_set1_epi16(1));
    const __m256i kb = _mm256_sub_epi16(_mm256_set1_epi16(1), ka);
    const __m256i red =
        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(_mm256_srli_epi16(s, 7), m8), ka),
                         _mm256_mulhi_epu16(_mm256_and_si256(_mm256_srli_epi16(d, 7), m8), kb));
    const __m256i green =
        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(_mm256_srli_epi16(s, 2), m8), ka),
                         _mm256_mulhi_epu16(_mm256_and_si256(_mm256_srli_epi16(d, 2), m8), kb));
    const __m256i blue =
        _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_and_si256(_mm256_slli_epi16(s, 3), m8), ka),
                         _mm256_mulhi_epu16(_mm256_and_si256(_mm256_slli_epi16(d, 3), m8), kb));
    __m256i out = _mm256_and_si256(s, _mm256_set1_epi16(static_cast<short>(0x8000)));
    out = _mm256_or_si256(out, _mm256_slli_epi16(_mm256_and_si256(red, m8), 7));
    out = _mm256_or_si256(out, _mm256_slli_epi16(_mm256_and_si256(green, m8), 2));
    out = _mm256_or_si256(out, _mm256_srli_epi16(blue, 3));
    out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi16(a, _mm256_setzero_si256()));
    return _mm256_blendv_epi8(out, s, _mm256_cmpeq_epi16(a, _mm256_set1_epi16(255)));
}

inline void CopyPixels(std::uint16_t* dst, const std::uint16_t* src, int n) {
    int x = 0;
    for (; x + 16 <= n; x += 16) Store(dst + x, Load(src + x));
    if (x < n) sse2::CopyPixels(dst + x, src + x, n - x);
}

// Sixteen pixels at a time: blocks all of weight 0 are passed over, blocks all of 255 copied,
// blocks of 0 and 255 only take the source where the weight is 255, others are blended.
inline void BlendRow(const std::uint16_t* src, std::uint16_t* dst, const std::uint8_t* alpha,
                     int n) {
    int x = 0;
    const __m128i zero = _mm_setzero_si128();
    const __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));
    for (; x + 16 <= n; x += 16) {
        const __m128i a16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(alpha + x));
        const int none = _mm_movemask_epi8(_mm_cmpeq_epi8(a16, zero));
        const int all = _mm_movemask_epi8(_mm_cmpeq_epi8(a16, opaque));
        if (none == 0xFFFF) continue;
        const __m256i s = Load(src + x);
        if (all == 0xFFFF) {
            Store(dst + x, s);
            continue;
        }
        const __m256i d = Load(dst + x);
        if ((none | all) == 0xFFFF) {
            const __m256i solid = _mm256_cvtepi8_epi16(_mm_cmpeq_epi8(a16, opaque));
            Store(dst + x, _mm256_blendv_epi8(d, s, solid));
            continue;
        }
        Store(dst + x, Blend16(s, d, _mm256_cvtepu8_epi16(a16)));
    }
    if (x < n) sse2::BlendRow(src + x, dst + x, alpha + x, n - x);
}

inline void FillBlock(std::uint8_t* out, std::uint8_t value) {
    sse2::FillBlock(out, value);
}
inline void CopyBlock(std::uint8_t* out, const std::uint8_t* from) {
    sse2::CopyBlock(out, from);
}
inline void FillBlock(std::uint16_t* out, std::uint16_t value) {
    Store(out, _mm256_set1_epi16(static_cast<short>(value)));
}
inline void CopyBlock(std::uint16_t* out, const std::uint16_t* from) {
    Store(out, Load(from));
}

#include "data/DibBufferUnpack.inc"

#include "data/DibBufferRows.inc"

}  // namespace avx2

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

#endif  // AVX2 on x86

#else  // no SSE2

constexpr int kRowSlack = 0;

namespace plain {

inline void CopyPixels(std::uint16_t* dst, const std::uint16_t* src, int n) {
    std::memcpy(dst, src, 2 * static_cast<std::size_t>(n));
}

inline void UnpackPixelRowForBlit(const std::uint16_t* row, std::uint16_t* out, int width) {
    UnpackPixelRow(row, out, width);
}

inline int UnpackAlphaRowForBlit(const std::uint8_t* row, std::uint8_t* out, int width) {
    std::memset(out, 0, static_cast<std::size_t>(width));
    UnpackAlphaRow(row, out, width);
    return width;
}

inline void BlendRow(const std::uint16_t* src, std::uint16_t* dst, const std::uint8_t* alpha,
                     int n) {
    BlendSpanScalar(src, dst, alpha, n);
}

#include "data/DibBufferRows.inc"

}  // namespace plain

#endif

BlitPath& ForcedBlitPath() {
    static BlitPath path = BlitPath::Best;
    return path;
}

// The rows of the blit with the widest registers the processor has (or the path a test chose).
void BlitRows(const BlitArgs& args) {
#if defined(VUD_HAVE_AVX2_BLIT)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (hasAvx2 && ForcedBlitPath() != BlitPath::Baseline) return avx2::BlitRows(args);
#endif
#if defined(__SSE2__)
    sse2::BlitRows(args);
#else
    plain::BlitRows(args);
#endif
}

}  // namespace

std::unique_ptr<std::uint16_t[]> AllocDibBuffer(int width, int height) {
    const std::size_t bytes = height > 0 ? DibStride(width) * static_cast<std::size_t>(height) : 0;
    return std::make_unique_for_overwrite<std::uint16_t[]>(bytes / 2);
}

void ClearDibBuffer(int width, int height, std::uint16_t* buffer, std::uint8_t byteValue) {
    if (!buffer || height <= 0) return;
    std::memset(buffer, byteValue, DibStride(width) * static_cast<std::size_t>(height));
}

void DrawIconOverBlack(int width, int height, const std::uint16_t* packedPixels,
                       const std::uint8_t* packedAlpha, std::uint16_t* buffer) {
    ClearDibBuffer(width, height, buffer, 0);
    BlitPackedSprite(width, height, 0, 0, width, height, buffer, packedPixels, packedAlpha);
}

bool SetBlitPathForTesting(BlitPath path) {
    ForcedBlitPath() = path;
#if defined(VUD_HAVE_AVX2_BLIT)
    return path != BlitPath::Avx2 || __builtin_cpu_supports("avx2");
#else
    return path != BlitPath::Avx2;
#endif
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
    // Source columns [skip, colEnd) are drawn, to destination columns from x0 on. Positions are
    // worked out in 64 bits: a place near the int limits must not overflow.
    const std::int64_t left = dstX;
    const std::int64_t colEnd64 = std::min<std::int64_t>(srcWidth, dstWidth - left);
    const std::int64_t skip64 = left < 0 ? -left : 0;
    if (colEnd64 <= skip64) return;
    const int colEnd = static_cast<int>(colEnd64);
    const int skip = static_cast<int>(skip64);
    const int x0 = static_cast<int>(left + skip64);
    const std::size_t strideWords = DibStride(dstWidth) / 2;

    // Scratch rows for a band of rows: all rows of a small icon, or one row of a wide one.
    constexpr std::size_t kStackUnits = 8192;
    alignas(64) std::uint16_t stackPixels[kStackUnits];
    alignas(64) std::uint8_t stackAlpha[kStackUnits];
    const std::size_t pitch =
        (static_cast<std::size_t>(colEnd) + kRowSlack + 31) & ~std::size_t{31};
    std::vector<std::uint16_t> heapPixels;
    std::vector<std::uint8_t> heapAlpha;
    std::uint16_t* scratchPixels = stackPixels;
    std::uint8_t* scratchAlpha = stackAlpha;
    if (pitch > kStackUnits) {
        heapPixels.resize(pitch);
        heapAlpha.resize(pitch);
        scratchPixels = heapPixels.data();
        scratchAlpha = heapAlpha.data();
    }
    const int bandRows =
        static_cast<int>(std::clamp<std::size_t>(kStackUnits / pitch, 1, kMaxBandRows));

    BlitRows({dst, strideWords, x0, skip, colEnd, dstY, dstHeight, srcHeight, packedPixels,
              packedAlpha, scratchPixels, scratchAlpha, pitch, bandRows});
}

}  // namespace vud
