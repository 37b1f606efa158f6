/*
 * Gives a unit record its starting values.
 */
#include "data/CharacterRecord.h"

#include <cstring>

namespace vud {

void InitCharacterRecord(CharacterRecord& record) {
    std::memset(&record, 0, sizeof record);
    // Copies seven characters without a terminator; the zeroing before it supplies one.
    std::memcpy(record.characterName, "PEASANT", 7);
    record.numberOfGrade = 1;
    record.numberOfLevel = 1;
    record.load = 1;
    record.farmNum = 1;
    record.commandCount = 1;
    record.subMenuCount = 1;
}

}  // namespace vud
