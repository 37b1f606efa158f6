// `vudcli build`'s JSON reader: any text, for each of the three formats, is built or refused with
// SchemaError; nothing else may escape. A built unit file reads back to the same bytes.
#include <memory>

#include "FuzzSupport.h"
#include "data/UnitFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const auto format :
         {cli::JsonFileFormat::Unit, cli::JsonFileFormat::Mua, cli::JsonFileFormat::Menu}) {
        std::vector<std::uint8_t> bytes;
        try {
            bytes = cli::BuildFileFromJson(text, format);
        } catch (const cli::SchemaError&) {
            continue;
        }
        if (format == cli::JsonFileFormat::Unit) {
            auto record = std::make_unique<CharacterRecord>();
            InitCharacterRecord(*record);
            fuzz::Check(DecodeUnitFile(bytes, *record).clean(), "a built unit file reads clean");
            fuzz::Check(EncodeUnitFile(*record) == bytes, "a built unit file reads back the same");
        }
    }
    return 0;
}
