// The two number tables of the keycode model: every keycode name of a firmware
// generation and the number it stands for on that generation.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace nolt
{

// Four generation-5 numbers exceed 0xFFFF, so a 16-bit type is not enough.
using KeycodeValue = uint32_t;

struct KeycodeValueTable {
    std::unordered_map<std::string, KeycodeValue> values; // every name of the table
    std::unordered_set<KeycodeValue> masked;              // numbers that take an inner basic keycode
};

// Generation 5 (nolt protocol below 6) and generation 6; each is built once, on first use.
const KeycodeValueTable &keycodes_v5();
const KeycodeValueTable &keycodes_v6();

} // namespace nolt
