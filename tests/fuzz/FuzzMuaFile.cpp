// A magic file reader (VUD_FUZZ_OLD_LAYOUT: 0 for version 6, 1 for the older layout), then the
// writer and the JSON form of what it read.
#include <algorithm>
#include <memory>

#include "FuzzSupport.h"
#include "data/MuaFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    auto table = std::make_unique<MuaTable>();
    InitMuaTable(*table);
    if (VUD_FUZZ_OLD_LAYOUT)
        DecodeOldMuaFile(fuzz::Bytes(data, size), *table);
    else
        DecodeMuaFile(fuzz::Bytes(data, size), *table);
    // The JSON form holds each table as an array whose length is the count: a negative count,
    // which the reader keeps, comes back as 0.
    for (std::int32_t* count :
         {&table->magicCount, &table->upgradeCount, &table->abilityCount, &table->objectTypeCount})
        *count = std::max(*count, std::int32_t{0});
    fuzz::ExpectJsonRoundTrip(cli::MuaToJson(*table, kMuaFileVersion), cli::JsonFileFormat::Mua,
                              EncodeMuaFile(*table));
    return 0;
}
