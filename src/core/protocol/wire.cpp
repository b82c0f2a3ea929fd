#include "core/protocol/wire.h"

#include "core/error.h"
#include "core/format.h"

#include <cctype>
#include <stdexcept>

namespace nolt
{

void put_be16(Bytes &out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void put_be32(Bytes &out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void put_le16(Bytes &out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_le32(Bytes &out, uint32_t v)
{
    for (int shift = 0; shift <= 24; shift += 8)
        out.push_back(static_cast<uint8_t>(v >> shift));
}

void store_be(Bytes &out, size_t offset, uint64_t v, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        if (offset + i < out.size())
            out[offset + i] = static_cast<uint8_t>(v >> (8 * (width - 1 - i)));
}

void store_le(Bytes &out, size_t offset, uint64_t v, size_t width)
{
    for (size_t i = 0; i < width; ++i)
        if (offset + i < out.size())
            out[offset + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint64_t get_be(const Bytes &in, size_t offset, size_t width)
{
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i)
        v = (v << 8) | (offset + i < in.size() ? in[offset + i] : 0);
    return v;
}

uint64_t get_le(const Bytes &in, size_t offset, size_t width)
{
    uint64_t v = 0;
    for (size_t i = width; i-- > 0;)
        v = (v << 8) | (offset + i < in.size() ? in[offset + i] : 0);
    return v;
}

namespace
{

// A whole number as a label writes it: optional blanks around an optionally
// signed run of at most nine digits (so that it fits an int).
std::optional<int> parse_whole(const std::string &s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    size_t i = b;
    if (i < e && (s[i] == '+' || s[i] == '-'))
        ++i;
    if (i == e || e - i > 9)
        return std::nullopt;
    for (size_t k = i; k < e; ++k)
        if (!std::isdigit(static_cast<unsigned char>(s[k])))
            return std::nullopt;
    return static_cast<int>(std::stol(s.substr(b, e - b)));
}

} // namespace

std::optional<std::pair<int, int>> try_parse_label_pair(const std::string &label)
{
    const size_t comma = label.find(',');
    if (comma == std::string::npos || label.find(',', comma + 1) != std::string::npos)
        return std::nullopt;
    auto a = parse_whole(label.substr(0, comma));
    auto b = parse_whole(label.substr(comma + 1));
    if (!a || !b)
        return std::nullopt;
    return std::make_pair(*a, *b);
}

std::pair<int, int> parse_label_pair(const std::string &label)
{
    if (auto p = try_parse_label_pair(label))
        return *p;
    throw Error(ErrorKind::DefinitionKeyLabel, texts(label));
}

bool is_encoder_key(const kle::Key &key)
{
    return key.label(ENCODER_MARK_SLOT) == ENCODER_MARK;
}

} // namespace nolt
