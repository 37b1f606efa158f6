// A unit file reader (VUD_FUZZ_LAYOUT: 6, or 5 for the older layout), then the writer, the
// reader again on what it wrote, and the JSON form of what it read.
#include <memory>

#include "FuzzSupport.h"
#include "data/UnitFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    const auto input = fuzz::Bytes(data, size);
    auto record = std::make_unique<CharacterRecord>();
    InitCharacterRecord(*record);
    DecodeUnitFile(input, *record, VUD_FUZZ_LAYOUT);
    const std::vector<std::uint8_t> written = EncodeUnitFile(*record);

    fuzz::ExpectWrittenReadsBack<CharacterRecord>(
        written, InitCharacterRecord,
        [](const auto& bytes, CharacterRecord& r) { return DecodeUnitFile(bytes, r); },
        EncodeUnitFile);

    if (fuzz::AlsoThroughJson(input))
        fuzz::ExpectJsonRoundTrip(cli::UnitToJson(*record, VUD_FUZZ_LAYOUT),
                                  cli::JsonFileFormat::Unit, written);
    return 0;
}
