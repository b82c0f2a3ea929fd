// Small types shared by the whole core.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace nolt {

using Bytes = std::vector<uint8_t>;

// Member order matters in keyboard definitions and saved files, and UIDs need
// exact 64-bit integers: one JSON type for the whole program.
using Json = nlohmann::ordered_json;

inline Bytes to_bytes(const std::string &s) { return Bytes(s.begin(), s.end()); }
inline std::string to_string(const Bytes &b) { return std::string(b.begin(), b.end()); }

} // namespace nolt
