// The unit file format's reader (the layout its version selects), then its writer, the reader
// again on what it wrote, and the JSON form of what it read.
#include <memory>

#include "FuzzRecords.h"
#include "data/FileFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    const RecordFormat<CharacterRecord>& format = UnitFormat();
    const auto input = fuzz::Bytes(data, size);
    auto record = std::make_unique<CharacterRecord>();
    format.Reset(*record);
    const FormatRead read = format.Read(input, *record);
    if (!read.read) return 0;
    const std::vector<std::uint8_t> written = format.Write(*record);

    fuzz::ExpectWrittenReadsBack(format, written);

    if (fuzz::AlsoThroughJson(input))
        fuzz::ExpectJsonRoundTrip(cli::UnitToJson(*record, read.version), format, written);
    return 0;
}
