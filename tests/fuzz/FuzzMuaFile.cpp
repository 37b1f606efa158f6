// A magic file reader (VUD_FUZZ_OLD_LAYOUT: 0 for version 6, 1 for the older layout), then the
// writer, the reader again on what it wrote, and the JSON form of what it read.
#include <algorithm>
#include <memory>

#include "FuzzSupport.h"
#include "data/MuaFile.h"

namespace {

std::unique_ptr<vud::MuaTable> Fresh() {
    auto table = std::make_unique<vud::MuaTable>();
    vud::InitMuaTable(*table);
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    const auto input = fuzz::Bytes(data, size);
    auto table = Fresh();
    if (VUD_FUZZ_OLD_LAYOUT)
        DecodeOldMuaFile(input, *table);
    else
        DecodeMuaFile(input, *table);
    const std::vector<std::uint8_t> written = EncodeMuaFile(*table);

    // The version 6 reader numbers the abilities by position, so what it reads may differ from
    // the block once; from then on writing and reading give the same bytes.
    auto again = Fresh();
    DecodeMuaFile(written, *again);
    const std::vector<std::uint8_t> rewritten = EncodeMuaFile(*again);
    auto third = Fresh();
    DecodeMuaFile(rewritten, *third);
    fuzz::Check(EncodeMuaFile(*third) == rewritten, "what the writer wrote reads back the same");

    if (fuzz::AlsoThroughJson(input)) {
        // The JSON form holds each table as an array whose length is the count: a negative count,
        // which the reader keeps, comes back as 0.
        for (std::int32_t* count : {&table->magicCount, &table->upgradeCount, &table->abilityCount,
                                    &table->objectTypeCount})
            *count = std::max(*count, std::int32_t{0});
        fuzz::ExpectJsonRoundTrip(cli::MuaToJson(*table, kMuaFileVersion), cli::JsonFileFormat::Mua,
                                  EncodeMuaFile(*table));
    }
    return 0;
}
