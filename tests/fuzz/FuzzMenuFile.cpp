// The menu file reader, then the writer, the reader again on what it wrote, and the JSON form of
// what it read.
#include <memory>

#include "FuzzSupport.h"
#include "data/MenuFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vud;
    const auto input = fuzz::Bytes(data, size);
    auto table = std::make_unique<MenuTable>();
    InitMenuTable(*table);
    DecodeMenuFile(input, *table);
    fuzz::Check(table->buttonCount >= 1 && table->buttonCount <= kMaxButtons,
                "buttonCount from 1 to the capacity");
    const std::vector<std::uint8_t> written = EncodeMenuFile(*table);

    fuzz::ExpectWrittenReadsBack<MenuTable>(written, InitMenuTable, DecodeMenuFile, EncodeMenuFile);

    if (fuzz::AlsoThroughJson(input))
        fuzz::ExpectJsonRoundTrip(cli::MenuToJson(*table, kMenuFileVersion),
                                  cli::JsonFileFormat::Menu, written);
    return 0;
}
