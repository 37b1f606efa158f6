// Icon file loading and icon drawing.
//
// BM_LoadSpriteFile: read, decode and pack an icon file of 5000 icons of 32 x 32 (25 groups of
// 200 `vudcli demo` style icons); /0 as the editor loads it (groups packed on every core, up to
// four), /1 on one thread. Bytes are the decoded pixels (2 bytes each, 10.24 MB): the rate is
// that of decoded pixels per second of wall time. Freeing the list afterwards is not timed. The
// counter held_bytes_per_icon is the heap the loaded list holds, per icon.
// References in the same run: BM_ReadIconFile reads the same file's bytes (the file system's part),
// BM_MemcpyDecoded copies as many bytes as the decoded pixels (a memory copy of the same bytes).
// The parts of loading, on the same icons and with the same bytes: BM_PackSpriteFrames decodes and
// packs every frame as the loader does, but from memory and into no list; BM_DecodeSpriteRle only
// decodes them into images. BM_BlitPackedSprite: draw 64 icons of 32 x 32 into a 16-bit buffer at
// the places of a picker grid. References in the same run: BM_MemcpyRows copies the same icons'
// rows (the same number of bytes, no opacity), and BM_QPainterDrawImage draws the same icons with
// QPainter::drawImage (source-over, ARGB32_Premultiplied onto RGB32). Items are pixels, so the
// rates compare per pixel. Two icon sets (the benchmark argument):
//   0 "typical": shaded, slightly dithered shapes as in painted icon art; opaque bodies,
//     transparent surroundings, one-pixel soft edges.
//   1 "demo": the icons of `vudcli demo`: smooth gradients (many short runs), a soft glow on
//     every third icon and a half-transparent body on every fifth.
//   2 "portraits": square, fully opaque painted pictures (no transparency at all).

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/DemoData.h"
#include "data/DibBuffer.h"
#include "data/FileIo.h"
#include "data/SpriteFile.h"
#include "data/SpriteRle.h"
#include "data/SpriteWriter.h"

namespace {

constexpr int kGridWidth = 512;
constexpr int kGridHeight = 256;
constexpr int kIconSide = 32;
constexpr int kIconsDrawn = 64;  // 16 x 8 grid cells of 32 x 32

bool largeIconFileMade = false;

std::filesystem::path LargeIconFile() {
    static const std::filesystem::path path = [] {
        largeIconFileMade = true;
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("vud_icon_bench_" + std::to_string(::getpid()) + ".ure");
        std::vector<vud::SpriteGroupImages> groups;
        for (int g = 0; g < 25; ++g)  // 25 groups of 200 icons
            groups.push_back(
                vud::cli::MakeDemoIconGroup(kIconSide, kIconSide, 200, g * 200, g, g % 2 == 0));
        vud::SaveSpriteFile(p, groups);
        return p;
    }();
    return path;
}

// Painted-looking icons: a shape with light from the upper left, a little dither, an emblem.
vud::SpriteGroupImages TypicalIcons() {
    vud::SpriteGroupImages g;
    g.width = g.height = kIconSide;
    std::uint32_t seed = 12345;
    auto noise = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 16) % 3) - 1;
    };
    for (int i = 0; i < kIconsDrawn; ++i) {
        vud::SpriteImage image;
        const float c = kIconSide / 2.0f;
        const float r = 12.0f + static_cast<float>(i % 4);
        for (int y = 0; y < kIconSide; ++y)
            for (int x = 0; x < kIconSide; ++x) {
                const float px = static_cast<float>(x) + 0.5f - c;
                const float py = static_cast<float>(y) + 0.5f - c;
                // Disc, rounded square or diamond, by icon.
                float d = 0;
                if (i % 3 == 0) d = std::sqrt(px * px + py * py) - r;
                if (i % 3 == 1) d = std::max(std::fabs(px), std::fabs(py)) - r + 1;
                if (i % 3 == 2) d = (std::fabs(px) + std::fabs(py)) * 0.7071f - r * 0.8f;
                const float cover = std::clamp(0.5f - d, 0.0f, 1.0f);
                const auto a = static_cast<std::uint8_t>(std::lround(cover * 255));
                const int light = std::clamp(20 - static_cast<int>((px + py) / 3), 4, 31);
                const bool emblem = std::fabs(px) < 3 || std::fabs(py) < 3;
                int red = std::clamp(light * ((i * 5) % 7 + 2) / 8 + noise(), 0, 31);
                int green = std::clamp(light * ((i * 3) % 5 + 3) / 8 + noise(), 0, 31);
                int blue = std::clamp(light * (i % 4 + 4) / 8 + noise(), 0, 31);
                if (emblem && i % 2) red = green = blue = 28;
                image.alpha.push_back(a);
                image.pixels.push_back(a ? static_cast<std::uint16_t>(red << 10 | green << 5 | blue)
                                         : 0);
            }
        g.frames.push_back(std::move(image));
    }
    return g;
}

// Square opaque portraits: the typical icons' shading over the whole square.
vud::SpriteGroupImages PortraitIcons() {
    vud::SpriteGroupImages g = TypicalIcons();
    for (vud::SpriteImage& image : g.frames) {
        for (std::size_t i = 0; i < image.alpha.size(); ++i) {
            if (image.alpha[i] == 0) image.pixels[i] = static_cast<std::uint16_t>(0x1084 + i % 3);
            image.alpha[i] = 255;
        }
    }
    return g;
}

// 64 icons of 32 x 32, loaded as the editor loads them.
struct Icons {
    vud::SpriteGroupList list;
    std::vector<const vud::SpriteFrame*> frames;
    std::vector<std::vector<std::uint16_t>> pixels;  // unpacked, for the memcpy reference
    std::vector<QImage> images;                      // ARGB32_Premultiplied, for QPainter
    explicit Icons(int set) {
        std::vector<vud::SpriteGroupImages> groups = {
            set == 0   ? TypicalIcons()
            : set == 1 ? vud::cli::MakeDemoIconGroup(kIconSide, kIconSide, kIconsDrawn, 0, 0, true)
                       : PortraitIcons()};
        list.DecodeSpriteFile(vud::EncodeSpriteFile(groups));
        for (const vud::SpriteFrame* f = list.firstGroup->firstFrame; f; f = f->next) {
            frames.push_back(f);
            std::vector<std::uint16_t> p;
            std::vector<std::uint8_t> a;
            vud::UnpackSpriteFrame(*f, p, a);
            QImage image(f->width, f->height, QImage::Format_ARGB32);
            for (int y = 0; y < f->height; ++y)
                for (int x = 0; x < f->width; ++x) {
                    const std::uint16_t v = p[static_cast<std::size_t>(y * f->width + x)];
                    image.setPixel(x, y,
                                   qRgba(((v >> 10) & 31) << 3, ((v >> 5) & 31) << 3, (v & 31) << 3,
                                         a[static_cast<std::size_t>(y * f->width + x)]));
                }
            images.push_back(image.convertToFormat(QImage::Format_ARGB32_Premultiplied));
            pixels.push_back(std::move(p));
        }
    }
    static const Icons& Get(int set) {
        static const Icons typical(0), demo(1), portraits(2);
        return set == 0 ? typical : set == 1 ? demo : portraits;
    }
};

int CellX(int i) {
    return (i % (kGridWidth / kIconSide)) * kIconSide;
}
int CellY(int i) {
    return (i / (kGridWidth / kIconSide)) * kIconSide;
}

constexpr std::int64_t kLargeFileIcons = 5000;
constexpr std::int64_t kDecodedBytes = kLargeFileIcons * kIconSide * kIconSide * 2;

// The bytes the allocator has handed out and not taken back.
std::size_t HeapInUse() {
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

void BM_LoadSpriteFile(benchmark::State& state) {
    const std::filesystem::path path = LargeIconFile();
    std::size_t held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        auto list = std::make_unique<vud::SpriteGroupList>();
        list->loaderThreads = static_cast<int>(state.range(0));
        vud::ReadReport report = list->LoadSpriteFile(path);
        benchmark::DoNotOptimize(list->lastGroup);
        if (!report.clean()) state.SkipWithError("icon file did not load cleanly");
        state.PauseTiming();
        held = HeapInUse() - before;
        list.reset();
        state.ResumeTiming();
    }
    // What the loaded icons hold, per icon (the frames, their packed pixels, the groups).
    state.counters["held_bytes_per_icon"] =
        static_cast<double>(held) / static_cast<double>(kLargeFileIcons);
    state.SetItemsProcessed(state.iterations() * kLargeFileIcons);
    state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
// Argument: the loader's threads (0: as the editor loads, on as many cores as the machine has, up
// to 4; 1: this thread only). Wall time, as the loader's work is spread over threads.
BENCHMARK(BM_LoadSpriteFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The large file's frames: each group's compressed words in one block with the frames' offsets, as
// the file holds them; for the parts of loading on their own.
struct LargeFileFrames {
    struct Group {
        std::vector<std::uint16_t> words;
        std::vector<std::size_t> offsets;
    };
    std::vector<Group> groups;
    static const LargeFileFrames& Get() {
        static const LargeFileFrames frames = [] {
            LargeFileFrames f;
            for (int g = 0; g < 25; ++g) {
                const vud::SpriteGroupImages images =
                    vud::cli::MakeDemoIconGroup(kIconSide, kIconSide, 200, g * 200, g, g % 2 == 0);
                Group& group = f.groups.emplace_back();
                for (const vud::SpriteImage& image : images.frames) {
                    const std::vector<std::uint16_t> words = vud::EncodeSpriteRle(
                        image.pixels.data(), image.alpha.data(), kIconSide, kIconSide);
                    group.offsets.push_back(group.words.size());
                    group.words.insert(group.words.end(), words.begin(), words.end());
                }
            }
            return f;
        }();
        return frames;
    }
};

// The loader's decoding and packing of every frame (SpriteFramePacker) without reading the file
// or building the list.
void BM_PackSpriteFrames(benchmark::State& state) {
    const LargeFileFrames& frames = LargeFileFrames::Get();
    for (auto _ : state)
        for (const LargeFileFrames::Group& g : frames.groups) {
            vud::SpriteFramePacker packer;
            const std::span<const std::uint16_t> words(g.words);
            for (std::size_t offset : g.offsets) {
                vud::PackedSpriteFrame packed =
                    packer.Pack(words.subspan(offset), kIconSide, kIconSide);
                benchmark::DoNotOptimize(packed.pixels.data.get());
            }
        }
    state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
BENCHMARK(BM_PackSpriteFrames)->Unit(benchmark::kMillisecond);

// Its first half: decoding every frame into a pixel and an opacity image.
void BM_DecodeSpriteRle(benchmark::State& state) {
    const LargeFileFrames& frames = LargeFileFrames::Get();
    std::vector<std::uint16_t> pixels(kIconSide * kIconSide);
    std::vector<std::uint8_t> alpha(kIconSide * kIconSide);
    for (auto _ : state) {
        for (const LargeFileFrames::Group& g : frames.groups)
            for (std::size_t offset : g.offsets)
                vud::DecodeSpriteRle(std::span<const std::uint16_t>(g.words).subspan(offset),
                                     pixels.data(), alpha.data(), kIconSide, kIconSide,
                                     2 * kIconSide, kIconSide);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
BENCHMARK(BM_DecodeSpriteRle)->Unit(benchmark::kMillisecond);

void BM_ReadIconFile(benchmark::State& state) {
    const std::filesystem::path path = LargeIconFile();
    for (auto _ : state) {
        auto bytes = vud::ReadWholeFile(path);
        benchmark::DoNotOptimize(bytes->data());
    }
    state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
BENCHMARK(BM_ReadIconFile)->Unit(benchmark::kMillisecond);

void BM_MemcpyDecoded(benchmark::State& state) {
    std::vector<std::uint8_t> from(static_cast<std::size_t>(kDecodedBytes), 1);
    std::vector<std::uint8_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kDecodedBytes);
}
BENCHMARK(BM_MemcpyDecoded)->Unit(benchmark::kMillisecond);

void BM_BlitPackedSprite(benchmark::State& state) {
    const Icons& icons = Icons::Get(static_cast<int>(state.range(0)));
    auto buffer = vud::AllocDibBuffer(kGridWidth, kGridHeight);
    vud::ClearDibBuffer(kGridWidth, kGridHeight, buffer.get(), 0x40);
    for (auto _ : state) {
        for (int i = 0; i < kIconsDrawn; ++i) {
            const vud::SpriteFrame* f = icons.frames[static_cast<std::size_t>(i)];
            vud::BlitPackedSprite(kGridWidth, kGridHeight, CellX(i), CellY(i), f->width, f->height,
                                  buffer.get(), f->packedPixels.get(), f->packedAlpha.get());
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kIconsDrawn * kIconSide * kIconSide);
}
BENCHMARK(BM_BlitPackedSprite)->DenseRange(0, 2);

void BM_MemcpyRows(benchmark::State& state) {
    const Icons& icons = Icons::Get(static_cast<int>(state.range(0)));
    auto buffer = vud::AllocDibBuffer(kGridWidth, kGridHeight);
    const std::size_t strideWords = vud::DibStride(kGridWidth) / 2;
    for (auto _ : state) {
        for (int i = 0; i < kIconsDrawn; ++i) {
            const std::uint16_t* src = icons.pixels[static_cast<std::size_t>(i)].data();
            for (int y = 0; y < kIconSide; ++y)
                std::memcpy(
                    buffer.get() + strideWords * static_cast<std::size_t>(CellY(i) + y) + CellX(i),
                    src + y * kIconSide, kIconSide * 2);
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kIconsDrawn * kIconSide * kIconSide);
}
BENCHMARK(BM_MemcpyRows)->DenseRange(0, 2);

void BM_QPainterDrawImage(benchmark::State& state) {
    const Icons& icons = Icons::Get(static_cast<int>(state.range(0)));
    QImage target(kGridWidth, kGridHeight, QImage::Format_RGB32);
    target.fill(0xFF404040);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        for (int i = 0; i < kIconsDrawn; ++i)
            painter.drawImage(CellX(i), CellY(i), icons.images[static_cast<std::size_t>(i)]);
        painter.end();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kIconsDrawn * kIconSide * kIconSide);
}
BENCHMARK(BM_QPainterDrawImage)->DenseRange(0, 2);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ec;
    if (largeIconFileMade) std::filesystem::remove(LargeIconFile(), ec);
    return 0;
}
