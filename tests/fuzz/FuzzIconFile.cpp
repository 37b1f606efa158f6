// The icon file loader: decode and pack every frame, then check each frame's streams against the
// packer and draw it at a place chosen from the input into a small buffer, comparing every pixel
// with the blending rule. Places near the int limits are among those tried.
#include <algorithm>
#include <climits>
#include <vector>

#include "FuzzSupport.h"
#include "data/DibBuffer.h"
#include "data/SpriteFile.h"
#include "data/SpriteRle.h"

namespace {

using namespace vud;

constexpr int kBufferWidth = 37;  // odd: rows padded to a multiple of four bytes
constexpr int kBufferHeight = 23;

// A place for a frame of the given size: mostly around the buffer, sometimes far out.
int Place(std::uint32_t roll, int size, int bufferSize) {
    switch (roll % 8) {
        case 0:
            return INT_MIN + static_cast<int>(roll >> 8 & 15);
        case 1:
            return INT_MAX - static_cast<int>(roll >> 8 & 15);
        case 2:
            return -size - static_cast<int>(roll >> 8 & 3);
        default:
            return static_cast<int>((roll >> 8) %
                                    static_cast<std::uint32_t>(bufferSize + size + 8)) -
                   size - 4;
    }
}

void CheckStreams(const SpriteFrame& frame) {
    if (frame.width == 0) return;  // rows of no pixels: nothing to unpack and pack again
    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> alpha;
    UnpackSpriteFrame(frame, pixels, alpha);
    const PackedPixels p = PackPixelRows(pixels.data(), frame.width, frame.height);
    const PackedAlpha a = PackAlphaRows(alpha.data(), frame.width, frame.height);
    fuzz::Check(p.words == frame.packedPixelWords &&
                    std::equal(p.data.get(), p.data.get() + p.words, frame.packedPixels.get()),
                "the pixel stream is what the packer makes of its pixels");
    fuzz::Check(a.bytes == frame.packedAlphaBytes &&
                    std::equal(a.data.get(), a.data.get() + a.bytes, frame.packedAlpha.get()),
                "the opacity stream is what the packer makes of its opacities");
}

void CheckBlit(const SpriteFrame& frame, int x, int y) {
    const std::size_t stride = DibStride(kBufferWidth) / 2;
    std::vector<std::uint16_t> buffer(stride * kBufferHeight);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<std::uint16_t>(i * 2654435761u >> 7);
    std::vector<std::uint16_t> expected = buffer;
    BlitPackedSprite(kBufferWidth, kBufferHeight, x, y, frame.width, frame.height, buffer.data(),
                     frame.packedPixels.get(), frame.packedAlpha.get());

    std::vector<std::uint16_t> pixels;
    std::vector<std::uint8_t> alpha;
    UnpackSpriteFrame(frame, pixels, alpha);
    for (int by = 0; by < kBufferHeight; ++by)
        for (int bx = 0; bx < kBufferWidth; ++bx) {
            const std::int64_t sx = std::int64_t{bx} - x, sy = std::int64_t{by} - y;
            if (sx < 0 || sy < 0 || sx >= frame.width || sy >= frame.height) continue;
            const std::size_t s = static_cast<std::size_t>(sy * frame.width + sx);
            std::uint16_t& d = expected[static_cast<std::size_t>(by) * stride + bx];
            if (alpha[s] == 255)
                d = pixels[s];
            else if (alpha[s] != 0)
                d = BlendPixel555(pixels[s], d, alpha[s]);
        }
    fuzz::Check(buffer == expected, "the blit draws each pixel by the blending rule");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    SpriteGroupList list;
    list.loaderThreads = 2;  // groups packed on a worker too, as large files are
    list.DecodeSpriteFile(fuzz::Bytes(data, size));

    std::uint32_t roll = 2166136261u;  // places follow from the input
    for (std::size_t i = 0; i < size; ++i) roll = (roll ^ data[i]) * 16777619u;
    std::int64_t checkedPixels = 0;
    ForEachSpriteIcon(list.firstGroup, [&](int, const SpriteGroup&, SpriteFrame& frame) {
        if (!frame.packedPixels) return true;
        const std::int64_t area = std::int64_t{frame.width} * frame.height;
        // Checks cost a few passes over the frame: enough of them, not all of a huge file.
        if (checkedPixels > (std::int64_t{1} << 22)) return false;
        checkedPixels += area + frame.height;
        CheckStreams(frame);
        roll = roll * 1103515245u + 12345u;
        const int x = Place(roll, frame.width, kBufferWidth);
        roll = roll * 1103515245u + 12345u;
        const int y = Place(roll, frame.height, kBufferHeight);
        // Both sets of instructions the blit has (the second is the baseline where the
        // processor has nothing wider).
        SetBlitPathForTesting(roll >> 16 & 1 ? BlitPath::Baseline : BlitPath::Best);
        CheckBlit(frame, x, y);
        return true;
    });
    return 0;
}
