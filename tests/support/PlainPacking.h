#pragma once
// The packed streams made the plain way, value by value with ChooseRun, and a frame decoded and
// packed the plain way: what the loader's own decoding and packing must give byte for byte.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "data/SpriteRle.h"

namespace vud::test {

// Rows of width values (no gaps) packed as the stream design states it.
template <typename T>
std::vector<T> PlainPackRows(const T* image, int width, int height) {
    std::vector<T> out;
    for (int r = 0; r < height; ++r) {
        const T* row = image + static_cast<std::size_t>(r) * static_cast<std::size_t>(width);
        const std::size_t start = out.size();
        out.resize(start + 2);
        for (int c = 0; c < width;) {
            const std::uint8_t k = ChooseRun(row + c, width - c);
            const int count = k & 0x7F;
            out.push_back(static_cast<T>(k));
            if (k & kPackedFillFlag)
                out.push_back(row[c]);
            else
                out.insert(out.end(), row + c, row + c + count);
            c += count;
        }
        out.push_back(static_cast<T>(sizeof(T) == 2 ? 0x00FF : 0xFF));
        const std::size_t length = out.size() - start;
        if constexpr (sizeof(T) == 2) {
            out[start] = static_cast<T>(length);
            out[start + 1] = 0;
        } else {
            out[start] = static_cast<T>(length & 0xFF);
            out[start + 1] = static_cast<T>(length >> 8);
        }
    }
    return out;
}

struct PlainFrame {
    bool decoded = false;  // false: the data ended inside the frame
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> alpha;
};

// The frame whose compressed rows begin at source[0], decoded into images cleared to 0 and
// packed the plain way.
inline PlainFrame PlainDecodeAndPack(std::span<const std::uint16_t> source, int width, int height) {
    const std::size_t n = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    std::vector<std::uint16_t> pixels(n);
    std::vector<std::uint8_t> alpha(n);
    PlainFrame frame;
    const SpriteDecodeResult r =
        DecodeSpriteRle(source, pixels.data(), alpha.data(), width, height, 2 * width, width);
    if (r.dataEnded) return frame;
    frame.decoded = true;
    frame.pixels = PlainPackRows(pixels.data(), width, height);
    frame.alpha = PlainPackRows(alpha.data(), width, height);
    return frame;
}

}  // namespace vud::test
