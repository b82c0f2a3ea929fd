// Helpers that turn KLE rows or a keyboard definition into the drawable keys
// and encoders, annotated as keyboard loading annotates them.
#pragma once

#include "core/kle/kle_serial.h"
#include "core/types.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace nolt::test
{

struct LayoutKeys {
    std::vector<kle::Key> keys;
    std::vector<kle::Key> encoders;
};

// "3,11" -> (3, 11); false when the text is not two whole numbers.
inline bool parse_pair(const std::string &s, int &a, int &b)
{
    const auto comma = s.find(',');
    if (comma == std::string::npos)
        return false;
    try {
        a = std::stoi(s.substr(0, comma));
        b = std::stoi(s.substr(comma + 1));
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// Matrix keys and encoders of a parsed layout; keys with neither are left out.
inline LayoutKeys split_layout(const std::vector<kle::Key> &parsed)
{
    LayoutKeys out;
    for (kle::Key k : parsed) {
        int a = 0, b = 0;
        if (parse_pair(k.label(8), a, b)) {
            k.layout_index = a;
            k.layout_option = b;
        }
        if (k.label(4) == "e") {
            if (parse_pair(k.label(0), a, b)) {
                k.encoder_idx = a;
                k.encoder_dir = b;
            }
            out.encoders.push_back(k);
        } else if (k.decal || k.label(0).find(',') != std::string::npos) {
            k.row = 0;
            k.col = 0;
            if (parse_pair(k.label(0), a, b)) {
                k.row = a;
                k.col = b;
            }
            out.keys.push_back(k);
        }
    }
    return out;
}

inline LayoutKeys layout_from_rows(const Json &rows)
{
    return split_layout(kle::Serial::deserialize(rows).keys);
}

inline Json read_json_file(const std::string &path)
{
    std::ifstream in(path);
    return Json::parse(in);
}

} // namespace nolt::test
