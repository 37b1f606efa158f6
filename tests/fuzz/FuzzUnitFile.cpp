// A unit file reader (VUD_FUZZ_LAYOUT: 6, or 5 for the older layout), then the writer and the
// JSON form of what it read.
#include <memory>

#include "FuzzSupport.h"
#include "data/UnitFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    auto record = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*record);
    DecodeUnitFile(fuzz::Bytes(data, size), *record, VUD_FUZZ_LAYOUT);
    fuzz::ExpectJsonRoundTrip(cli::UnitToJson(*record, VUD_FUZZ_LAYOUT), cli::JsonFileFormat::Unit,
                              EncodeUnitFile(*record));
    return 0;
}
