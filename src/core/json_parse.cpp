#include "core/json_parse.h"

#include <stdexcept>

namespace nolt
{

int json_depth(const char *begin, const char *end, int limit)
{
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (const char *p = begin; p != end; ++p) {
        const char c = *p;
        if (in_string) {
            if (c == '\\') {
                if (p + 1 != end)
                    ++p;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > limit)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

Json parse_json(const char *begin, const char *end)
{
    if (json_depth(begin, end) > JSON_MAX_DEPTH)
        throw std::runtime_error("JSON nested deeper than " + std::to_string(JSON_MAX_DEPTH) + " levels");
    return Json::parse(begin, end);
}

Json parse_json(const std::string &text)
{
    return parse_json(text.data(), text.data() + text.size());
}

} // namespace nolt
