// Parsing of JSON that comes from outside the program (keyboards, definition
// stacks, files, scenarios). The tree is built in time linear in the text:
// object members are appended, not looked up one by one, while member order
// is kept. What a document may hold is bounded while it is read, before the
// tree is complete: its nesting (so copying, dumping or walking it can never
// run out of stack), the memory its tree takes, and, per kind of document,
// how many elements a list at a given place may hold.
#pragma once

#include "core/types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace nolt
{

// Far beyond any real keyboard definition, layout file or scenario.
constexpr int JSON_MAX_DEPTH = 256;

// The memory a parsed tree may take. A definition stack of 16 MiB of real
// definitions takes about a third of it; a file made of nothing but tiny
// values is refused before the program grows past a few hundred MiB.
constexpr size_t JSON_MAX_TREE_BYTES = size_t(192) << 20;

// How many elements the list (or members the object) at `path` may hold.
// A path names members from the top; "*" stands for any member or index:
// {"layout", "*"} is every layer of "layout".
struct JsonCountLimit {
    std::vector<std::string> path;
    size_t max = 0;
    std::string what; // "layers", "macros": the elements, for the message
};

struct JsonLimits {
    int max_depth = JSON_MAX_DEPTH;
    size_t max_tree_bytes = JSON_MAX_TREE_BYTES;
    std::vector<JsonCountLimit> counts;
};

// Throws std::runtime_error for text beyond `limits` (saying which limit and
// where), and nlohmann's parse_error for text that is not JSON. Of members
// with the same name, the last value counts, at the place of the first.
Json parse_json(const char *begin, const char *end, const JsonLimits &limits = {});
Json parse_json(const std::string &text, const JsonLimits &limits = {});

// The deepest nesting of arrays and objects in `text` (brackets inside strings
// do not count); stops counting once `limit` is exceeded.
int json_depth(const char *begin, const char *end, int limit = JSON_MAX_DEPTH);

} // namespace nolt
