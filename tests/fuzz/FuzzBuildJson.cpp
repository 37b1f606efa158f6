// `vudcli build`'s JSON reader: any text, for each format built from JSON, is built or refused
// with SchemaError; nothing else may escape. A built unit file reads back to the same bytes.
#include <memory>

#include "FuzzRecords.h"
#include "data/FileFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const FileFormat* format : AllFormats()) {
        if (!cli::BuildsFromJson(*format)) continue;
        std::vector<std::uint8_t> bytes;
        try {
            bytes = cli::BuildFileFromJson(text, *format);
        } catch (const cli::SchemaError&) {
            continue;
        }
        if (format == &UnitFormat()) fuzz::ExpectWrittenReadsBack(UnitFormat(), bytes);
    }
    return 0;
}
