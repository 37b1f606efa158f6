#include "data/SpriteRle.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vud {
namespace {

// Room after a scratch row's `width` values. The decoder writes whole runs (up to 127 values,
// rounded up to 16 bytes) from any column up to width; the packer reads 16 values past width
// when it compares neighbours.
constexpr int kRowSlack = 160;
// Units after a packed row that the packer may write: literals are copied 16 bytes at a time.
constexpr int kStreamSlack = 16;

#if defined(__SSE2__)

inline __m128i Load16(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
inline void Store16(void* p, __m128i v) {
    _mm_storeu_si128(static_cast<__m128i*>(p), v);
}

// Copies n units (n >= 0) sixteen bytes at a time: reads and writes up to 16 bytes more than n
// units (at least 16 bytes even for n = 0). Short runs are the common case, and a library copy
// of a variable length starts slower than it copies.
template <typename T>
inline void CopyOver(T* dst, const T* src, int n) {
    auto* d = reinterpret_cast<std::uint8_t*>(dst);
    const auto* s = reinterpret_cast<const std::uint8_t*>(src);
    const int bytes = n * static_cast<int>(sizeof(T));
    int i = 0;
    do {
        Store16(d + i, Load16(s + i));
        i += 16;
    } while (i < bytes);
}

// Sets n units to v in the same way.
inline void FillOver(std::uint8_t* dst, std::uint8_t v, int n) {
    const __m128i value = _mm_set1_epi8(static_cast<char>(v));
    int i = 0;
    do {
        Store16(dst + i, value);
        i += 16;
    } while (i < n);
}
inline void FillOver(std::uint16_t* dst, std::uint16_t v, int n) {
    const __m128i value = _mm_set1_epi16(static_cast<short>(v));
    int i = 0;
    do {
        Store16(dst + i, value);
        i += 8;
    } while (i < n);
}

// Bit i of the result: values i and i + 1 are equal, for sixteen values from row[0] on (reads
// row[0 .. 16]).
inline std::uint64_t EqualNext16(const std::uint16_t* row) {
    const __m128i lo = _mm_cmpeq_epi16(Load16(row), Load16(row + 1));
    const __m128i hi = _mm_cmpeq_epi16(Load16(row + 8), Load16(row + 9));
    return static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(lo, hi)));
}
inline std::uint64_t EqualNext16(const std::uint8_t* row) {
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(Load16(row), Load16(row + 1))));
}

#else

template <typename T>
inline void CopyOver(T* dst, const T* src, int n) {
    if (n > 0) std::memcpy(dst, src, sizeof(T) * static_cast<std::size_t>(n));
}
template <typename T>
inline void FillOver(T* dst, T v, int n) {
    if (n > 0) std::fill_n(dst, n, v);
}
template <typename T>
inline std::uint64_t EqualNext16(const T* row) {
    std::uint64_t bits = 0;
    for (int i = 0; i < 16; ++i)
        if (row[i] == row[i + 1]) bits |= std::uint64_t{1} << i;
    return bits;
}

#endif

// v, as a value the compiler cannot see through.
inline std::size_t Opaque(std::size_t v) {
    asm("" : "+r"(v));
    return v;
}

// Decodes the compressed row that begins at source[pos] into scratch rows with kRowSlack room:
// the rule of DecodeSpriteRle, with every run written whole (values past the row's width land in
// the slack). On return columns [0, covered) hold the row's values and [0, written) were written
// as DecodeSpriteRle writes them (written exceeds covered only for a transparent run whose
// skipped word is missing). Returns false when the data ended inside the row; pos is then where
// a word was missing.
bool DecodeRow(const std::uint16_t* source, std::size_t n, std::size_t& position,
               std::uint16_t* pixels, std::uint8_t* alpha, int width, SpriteDecodeResult& result,
               int& covered, int& written) {
    // Kept in registers: the byte stores below may alias anything the references point to.
    std::size_t pos = position;
    bool pastRow = result.runPastRow;
    // Runs that begin this many words or more before the end of the data are decoded without
    // looking at the end: the longest run with the over-read of CopyOver fits.
    constexpr std::size_t kWholeRunWords = 1 + 127 + 16;
    int c = 0;
    auto ended = [&](int done, int wrote) {
        result.dataEnded = true;
        result.dataEndedAt = pos;
        position = pos;
        covered = done;
        written = wrote;
        return false;
    };
    if (pos >= n) return ended(0, 0);
    ++pos;  // the row word: its length is not relied on
    // Where the runs of a sound row need no look at the end of the data.
    const std::size_t safeEnd = n > kWholeRunWords ? n - kWholeRunWords : 0;
    for (;;) {
        // Sound runs far from the end of the data, with as little as possible on the way from
        // one control word to the next. The rest (runs past the row, runs near the end of the
        // data) one at a time below.
        while (pos < safeEnd) {
            const std::uint16_t control = source[pos];
            if (control == kSpriteRowEnd) {
                position = pos + 1;
                covered = written = c;
                return true;
            }
            const std::uint8_t a = control & 0xFF;
            const int length = (control >> 8) & 0x7F;
            if (length > width - c) [[unlikely]]
                break;
            if (a == 0 || (control & 0x8000)) {
                FillOver(alpha + c, a, length);
                FillOver(pixels + c, a == 0 ? std::uint16_t{0} : source[pos + 1], length);
                pos += 2;
            } else if (length == 1) {
                // The commonest run (a pixel of its own opacity). Its step is a constant that
                // the compiler cannot fold into 1 + length, so that the next control word is
                // read on the predicted branch, not after this one's length is known.
                alpha[c] = a;
                pixels[c] = source[pos + 1];
                pos += Opaque(2);
            } else {
                FillOver(alpha + c, a, length);
                CopyOver(pixels + c, source + pos + 1, length);
                pos += 1 + static_cast<std::size_t>(length);
            }
            c += length;
        }
        if (pos >= n) return ended(c, c);
        const std::uint16_t control = source[pos];
        if (control == kSpriteRowEnd) break;
        const std::uint8_t a = control & 0xFF;
        const int length = (control >> 8) & 0x7F;  // the fill flag is bit 15
        const int room = width - c;
        const int count = std::min(length, room);
        if (length > room && !pastRow) [[unlikely]] {
            pastRow = result.runPastRow = true;
            result.runPastRowAt = pos;
        }
        // A transparent run is a fill of 0 whose word is skipped.
        const bool fill = a == 0 || (control & 0x8000);
        FillOver(alpha + c, a, length);
        if (fill) {
            ++pos;
            if (pos >= n) {
                if (a != 0) return ended(c, c);
                FillOver(pixels + c, std::uint16_t{0}, length);
                return ended(c, c + count);
            }
            FillOver(pixels + c, a == 0 ? std::uint16_t{0} : source[pos], length);
            ++pos;
        } else {
            ++pos;
            const std::size_t left = n - pos;
            const int copied = static_cast<int>(std::min<std::size_t>(length, left));
            std::memcpy(pixels + c, source + pos, 2 * static_cast<std::size_t>(copied));
            if (copied < length) {
                pos = n;
                const int done = c + std::min(count, copied);
                return ended(done, done);
            }
            pos += static_cast<std::size_t>(length);
        }
        c += count;
    }
    position = pos + 1;
    covered = written = c;
    return true;
}

// Bit masks over the columns of one row, 64 columns a word, with words to spare so that scans
// up to 126 columns past any column of the row stay inside.
constexpr std::size_t MaskWords(int width) {
    return static_cast<std::size_t>(width) / 64 + 2;
}

// equal: bit i set when values i and i + 1 are equal (i + 1 < width). triple: bit i set when
// values i, i + 1 and i + 2 are equal (i + 2 < width). row is readable up to width + 16.
template <typename T>
void RunMasks(const T* row, int width, std::uint64_t* equal, std::uint64_t* triple) {
    const std::size_t words = MaskWords(width);
    std::fill_n(equal, words, 0);
    for (int i = 0; i < width; i += 16) equal[i >> 6] |= EqualNext16(row + i) << (i & 63);
    if (width > 0) {
        const int last = width - 1;  // the first bit that has no right neighbour
        equal[last >> 6] &= (std::uint64_t{1} << (last & 63)) - 1;
        for (std::size_t w = static_cast<std::size_t>(last >> 6) + 1; w < words; ++w) equal[w] = 0;
    }
    for (std::size_t w = 0; w + 1 < words; ++w)
        triple[w] = equal[w] & (equal[w] >> 1 | equal[w + 1] << 63);
    triple[words - 1] = 0;
}

// The number of consecutive set bits from bit i on, at most limit.
inline int SetBitsFrom(const std::uint64_t* mask, int i, int limit) {
    int n = 0;
    while (n < limit) {
        const int j = i + n;
        const std::uint64_t zeros = ~mask[j >> 6] >> (j & 63);
        if (zeros) return std::min(n + std::countr_zero(zeros), limit);
        n += 64 - (j & 63);
    }
    return limit;
}

// The distance from bit i to the next set bit, at most limit.
inline int ClearBitsFrom(const std::uint64_t* mask, int i, int limit) {
    int n = 0;
    while (n < limit) {
        const int j = i + n;
        const std::uint64_t ones = mask[j >> 6] >> (j & 63);
        if (ones) return std::min(n + std::countr_zero(ones), limit);
        n += 64 - (j & 63);
    }
    return limit;
}

inline void StoreRowLength(std::uint16_t* row, std::size_t r) {
    row[0] = static_cast<std::uint16_t>(r);
    row[1] = 0;
}
inline void StoreRowLength(std::uint8_t* row, std::size_t r) {
    row[0] = static_cast<std::uint8_t>(r);
    row[1] = static_cast<std::uint8_t>(r >> 8);
}

// Packs one row by the rule of ChooseRun, finding the runs from bit masks of equal neighbours
// rather than value by value. row is readable up to width + 16 values; out is writable up to
// the row's length + kStreamSlack units. masks holds 2 * MaskWords(width) words. Returns R.
// PackRow for rows of at most 64 values, whose runs are never cut at 126. The rule then splits a
// row into fills, each a whole stretch of three or more equal values, and literals, each a whole
// stretch between them: a literal stops where such a stretch begins, and a fill takes the stretch
// to its end. Both are found for the whole row at once from masks of equal neighbours, and the
// runs are written without a branch on their kind.
template <typename T>
std::size_t PackNarrowRow(const T* row, int width, T* out) {
    const std::uint64_t inRow = width == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << width) - 1;
    std::uint64_t equal = 0;  // bit i: values i and i + 1 are equal
    for (int i = 0; i < width; i += 16) equal |= EqualNext16(row + i) << i;
    equal &= inRow >> 1;
    const std::uint64_t triple = equal & equal >> 1;  // bit i: three equal values begin at i
    const std::uint64_t filled = triple | triple << 1 | triple << 2;
    const std::uint64_t fillStarts = filled & ~(equal << 1);
    const std::uint64_t literalStarts = ~filled & (filled << 1 | 1) & inRow;
    std::uint64_t starts = fillStarts | literalStarts;
    const std::uint64_t rowEnd = width == 64 ? 0 : std::uint64_t{1} << width;
    std::size_t pos = 2;
    while (starts) {
        const int c = std::countr_zero(starts);
        starts &= starts - 1;
        const int count = std::countr_zero(starts | rowEnd) - c;
        const bool fill = (filled >> c) & 1;
        out[pos] = static_cast<T>((fill ? kPackedFillFlag : 0) | count);
        CopyOver(out + pos + 1, row + c, fill ? 1 : count);
        pos += fill ? 2 : 1 + static_cast<std::size_t>(count);
    }
    return pos;
}

template <typename T>
std::size_t PackRow(const T* row, int width, T* out, T endMark, std::uint64_t* masks) {
    if (width <= 64) {
        const std::size_t pos = PackNarrowRow(row, width, out);
        out[pos] = endMark;
        StoreRowLength(out, pos + 1);
        return pos + 1;
    }
    std::uint64_t* equal = masks;
    std::uint64_t* triple = masks + MaskWords(width);
    RunMasks(row, width, equal, triple);
    std::size_t pos = 2;
    int c = 0;
    while (c < width) {
        const int limit = std::min(width - c, kMaxPackedRun);
        if ((triple[c >> 6] >> (c & 63)) & 1) {
            const int count = 1 + SetBitsFrom(equal, c, limit - 1);
            out[pos] = static_cast<T>(kPackedFillFlag | count);
            out[pos + 1] = row[c];
            pos += 2;
            c += count;
        } else {
            // A literal ends just before the next place where three equal values begin.
            const int count = 1 + ClearBitsFrom(triple, c + 1, limit - 1);
            out[pos] = static_cast<T>(count);
            CopyOver(out + pos + 1, row + c, count);
            pos += 1 + static_cast<std::size_t>(count);
            c += count;
        }
    }
    out[pos++] = endMark;
    StoreRowLength(out, pos);
    return pos;
}

// The finished stream: an allocation of exactly `length` units plus kPackedStreamPadding zero
// units.
template <typename T>
std::unique_ptr<T[]> StreamCopy(const T* units, std::size_t length) {
    auto data = std::make_unique_for_overwrite<T[]>(length + kPackedStreamPadding);
    std::memcpy(data.get(), units, sizeof(T) * length);
    std::fill_n(data.get() + length, kPackedStreamPadding, T{0});
    return data;
}

// Packs an image without row gaps, each row first copied into a scratch row with slack.
template <typename T>
std::unique_ptr<T[]> PackImage(const T* image, int width, int height, T endMark,
                               std::size_t& length) {
    const std::size_t w = static_cast<std::size_t>(width);
    std::vector<T> row(w + kRowSlack);
    std::vector<std::uint64_t> masks(2 * MaskWords(width));
    std::vector<T> out(PackedRowCapacity(width) * static_cast<std::size_t>(height) + kStreamSlack);
    length = 0;
    for (int r = 0; r < height; ++r) {
        if (w > 0) std::memcpy(row.data(), image + w * static_cast<std::size_t>(r), sizeof(T) * w);
        length += PackRow(row.data(), width, out.data() + length, endMark, masks.data());
    }
    return StreamCopy(out.data(), length);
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

constexpr std::uint16_t kPixelRowEnd = 0x00FF;
constexpr std::uint8_t kAlphaRowEnd = 0xFF;

}  // namespace

SpriteDecodeResult DecodeSpriteRle(std::span<const std::uint16_t> source, std::uint16_t* pixels,
                                   std::uint8_t* alpha, int width, int height,
                                   std::ptrdiff_t pixelPitch, std::ptrdiff_t alphaPitch) {
    SpriteDecodeResult result;
    if (width < 0) width = 0;
    std::vector<std::uint16_t> rowPixels(static_cast<std::size_t>(width) + kRowSlack);
    std::vector<std::uint8_t> rowAlpha(static_cast<std::size_t>(width) + kRowSlack);
    std::size_t pos = 0;
    for (int r = 0; r < height; ++r) {
        int covered = 0, written = 0;
        const bool done = DecodeRow(source.data(), source.size(), pos, rowPixels.data(),
                                    rowAlpha.data(), width, result, covered, written);
        const std::size_t n = static_cast<std::size_t>(written);
        if (pixels && n > 0) std::memcpy(pixels + (pixelPitch / 2) * r, rowPixels.data(), 2 * n);
        if (alpha && n > 0) std::memcpy(alpha + alphaPitch * r, rowAlpha.data(), n);
        if (!done) return result;
        result.rowsDone = r + 1;
    }
    return result;
}

PackedPixels PackPixelRows(const std::uint16_t* pixels, int width, int height) {
    PackedPixels packed;
    if (!pixels || height <= 0 || width < 0) return packed;
    std::size_t length = 0;
    packed.data = PackImage(pixels, width, height, kPixelRowEnd, length);
    packed.words = static_cast<std::int32_t>(length);
    return packed;
}

PackedAlpha PackAlphaRows(const std::uint8_t* alpha, int width, int height) {
    PackedAlpha packed;
    if (!alpha || height <= 0 || width < 0) return packed;
    std::size_t length = 0;
    packed.data = PackImage(alpha, width, height, kAlphaRowEnd, length);
    packed.bytes = static_cast<std::int32_t>(length);
    return packed;
}

std::size_t UnpackPixelRow(const std::uint16_t* row, std::uint16_t* out, int width) {
    return UnpackRow(row, out, width, row[0]);
}

std::size_t UnpackAlphaRow(const std::uint8_t* row, std::uint8_t* out, int width) {
    return UnpackRow(row, out, width, static_cast<std::size_t>(row[0] | row[1] << 8));
}

std::size_t SpriteFramePacker::PixelRoom(int width, int height) {
    if (width < 0) width = 0;
    if (height <= 0) return 0;
    return PackedRowCapacity(width) * static_cast<std::size_t>(height) + kStreamSlack;
}

SpriteDecodeResult SpriteFramePacker::PackInto(std::span<const std::uint16_t> source, int width,
                                               int height, std::uint16_t* pixelOut,
                                               std::size_t& pixelWords, std::size_t& alphaBytes) {
    SpriteDecodeResult result;
    pixelWords = alphaBytes = 0;
    if (width < 0) width = 0;
    if (height <= 0) return result;
    const std::size_t w = static_cast<std::size_t>(width);
    if (rowPixels_.size() < w + kRowSlack) {
        rowPixels_.resize(w + kRowSlack);
        rowAlpha_.resize(w + kRowSlack);
        masks_.resize(2 * MaskWords(width));
    }
    if (alpha_.size() < PixelRoom(width, height)) alpha_.resize(PixelRoom(width, height));
    std::size_t pos = 0, pixelLength = 0, alphaLength = 0;
    for (int r = 0; r < height; ++r) {
        int covered = 0, written = 0;
        if (!DecodeRow(source.data(), source.size(), pos, rowPixels_.data(), rowAlpha_.data(),
                       width, result, covered, written))
            return result;
        // Columns that no run reached are transparent black.
        if (covered < width) [[unlikely]] {
            std::fill(rowPixels_.begin() + covered, rowPixels_.begin() + width, std::uint16_t{0});
            std::fill(rowAlpha_.begin() + covered, rowAlpha_.begin() + width, std::uint8_t{0});
        }
        pixelLength +=
            PackRow(rowPixels_.data(), width, pixelOut + pixelLength, kPixelRowEnd, masks_.data());
        alphaLength += PackRow(rowAlpha_.data(), width, alpha_.data() + alphaLength, kAlphaRowEnd,
                               masks_.data());
        result.rowsDone = r + 1;
    }
    pixelWords = pixelLength;
    alphaBytes = alphaLength;
    return result;
}

PackedSpriteFrame SpriteFramePacker::Pack(std::span<const std::uint16_t> source, int width,
                                          int height) {
    PackedSpriteFrame frame;
    if (pixels_.size() < PixelRoom(width, height)) pixels_.resize(PixelRoom(width, height));
    std::size_t pixelLength = 0, alphaLength = 0;
    frame.result = PackInto(source, width, height, pixels_.data(), pixelLength, alphaLength);
    if (frame.result.dataEnded || height <= 0) return frame;
    frame.pixels.data = StreamCopy(pixels_.data(), pixelLength);
    frame.pixels.words = static_cast<std::int32_t>(pixelLength);
    frame.alpha.data = StreamCopy(alpha_.data(), alphaLength);
    frame.alpha.bytes = static_cast<std::int32_t>(alphaLength);
    return frame;
}

}  // namespace vud
