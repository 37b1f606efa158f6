// Loading damaged icon files whose headers promise far more than their bytes hold: 200 groups of
// 200 frames, one or zero pixels wide and 4096 rows tall, in 20 KB without any data. Time and the
// bytes the loaded list keeps (counter "kept") must follow what the file holds, not what its
// headers promise. The inputs are the regular tests' (tests/inputs/ure).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "data/FileIo.h"
#include "data/SpriteFile.h"

namespace {

const char* const kInputs[] = {
    "ure-20KB-one-wide-tall-loader-1.3GB.ure",
    "ure-20KB-zero-width-tall-loader-1.4GB.ure",
};

std::size_t KeptBytes(const vud::SpriteGroupList& list) {
    std::size_t bytes = 0;
    for (const vud::SpriteGroup* g = list.firstGroup; g; g = g->next) {
        bytes += sizeof(vud::SpriteGroup);
        for (const vud::SpriteFrame* f = g->firstFrame; f; f = f->next)
            bytes += sizeof(vud::SpriteFrame) + 2 * static_cast<std::size_t>(f->packedPixelWords) +
                     static_cast<std::size_t>(f->packedAlphaBytes);
    }
    return bytes;
}

void BM_LoadDamagedIconFile(benchmark::State& state) {
    const std::string name = kInputs[state.range(0)];
    const auto bytes = vud::ReadWholeFile(std::filesystem::path(VUD_TEST_INPUTS) / "ure" / name);
    if (!bytes) {
        state.SkipWithError("input missing");
        return;
    }
    std::size_t kept = 0;
    for (auto _ : state) {
        vud::SpriteGroupList list;
        list.DecodeSpriteFile(*bytes);
        kept = KeptBytes(list);
        benchmark::DoNotOptimize(list.lastGroup);
    }
    state.SetLabel(name);
    state.counters["kept"] = static_cast<double>(kept);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes->size()));
}
BENCHMARK(BM_LoadDamagedIconFile)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
