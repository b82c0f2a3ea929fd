// Parsing of JSON that comes from outside the program (keyboards, definition
// stacks, files, scenarios). Documents nested deeper than a fixed limit are
// refused before parsing, so copying, dumping or walking a parsed document can
// never run out of stack.
#pragma once

#include "core/types.h"

#include <cstddef>
#include <string>

namespace nolt
{

// Far beyond any real keyboard definition, layout file or scenario.
constexpr int JSON_MAX_DEPTH = 256;

// Throws std::runtime_error for text nested deeper than JSON_MAX_DEPTH, and
// nlohmann's parse_error for text that is not JSON.
Json parse_json(const char *begin, const char *end);
Json parse_json(const std::string &text);

// The deepest nesting of arrays and objects in `text` (brackets inside strings
// do not count); stops counting once `limit` is exceeded.
int json_depth(const char *begin, const char *end, int limit = JSON_MAX_DEPTH);

} // namespace nolt
