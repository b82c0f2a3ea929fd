#include "core/sim/scenario_reader.h"

#include "core/file_read.h"

#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

namespace nolt::sim
{
namespace
{

// Members people put in the wrong place, and where they belong.
const std::map<std::string, std::string> &home_of()
{
    static const std::map<std::string, std::string> homes = {
        {"open_failures", "in a device's \"faults\""},
        {"drop_replies", "in a device's \"faults\""},
        {"short_writes", "in a device's \"faults\""},
        {"vanish_after", "in a device's \"faults\""},
        {"corrupt_definition", "in a keyboard's \"faults\""},
        {"definition_size_delta", "in a keyboard's \"faults\""},
        {"entry_status", "in a keyboard's \"faults\""},
        {"settings_query", "in a keyboard's \"faults\""},
        {"settings_get_failures", "in a keyboard's \"faults\""},
        {"noltrgb_supported_endless", "in a keyboard's \"faults\""},
        {"timeline", "at the top of the scenario"},
        {"devices", "at the top of the scenario"},
    };
    return homes;
}

bool plain_word(const std::string &s)
{
    if (s.empty())
        return false;
    for (unsigned char c : s)
        if (!std::isalnum(c) && c != '_')
            return false;
    return true;
}

// A whole number found in a scenario value, before any range is applied.
struct Whole {
    bool negative = false;
    uint64_t magnitude = 0;
};

enum class Parsed { Ok, NotWhole, TooLarge };

Parsed parse_text(const std::string &s, Whole &out)
{
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+'))
        out.negative = s[i++] == '-';
    unsigned base = 10;
    if (s.size() - i > 2 && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i == s.size())
        return Parsed::NotWhole;
    bool too_large = false;
    for (; i < s.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        unsigned digit;
        if (std::isdigit(c))
            digit = c - '0';
        else if (base == 16 && std::isxdigit(c))
            digit = static_cast<unsigned>(std::tolower(c) - 'a' + 10);
        else
            return Parsed::NotWhole;
        if (out.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / base)
            too_large = true;
        else
            out.magnitude = out.magnitude * base + digit;
    }
    return too_large ? Parsed::TooLarge : Parsed::Ok;
}

Parsed parse_whole(const Json &v, Whole &out)
{
    if (v.is_number_unsigned()) {
        out.magnitude = v.get<uint64_t>();
        return Parsed::Ok;
    }
    if (v.is_number_integer()) {
        const int64_t i = v.get<int64_t>();
        out.negative = i < 0;
        out.magnitude = i < 0 ? 0 - static_cast<uint64_t>(i) : static_cast<uint64_t>(i);
        return Parsed::Ok;
    }
    if (v.is_number_float()) {
        // Integers too long for 64 bits arrive as floating point; so do 1e3 and 2.5.
        const double d = v.get<double>();
        if (!std::isfinite(d) || std::trunc(d) != d)
            return Parsed::NotWhole;
        if (std::fabs(d) >= 9007199254740992.0) // 2^53: no longer exact
            return Parsed::TooLarge;
        out.negative = d < 0;
        out.magnitude = static_cast<uint64_t>(std::fabs(d));
        return Parsed::Ok;
    }
    if (v.is_string())
        return parse_text(v.get<std::string>(), out);
    return Parsed::NotWhole;
}

[[noreturn]] void out_of_range(const Json &v, const std::string &path, const std::string &min,
                               const std::string &max)
{
    throw ScenarioError(path + " is " + value_text(v) + ", out of range (" + min + " to " + max + ")");
}

[[noreturn]] void not_whole(const Json &v, const std::string &path, const std::string &min,
                            const std::string &max)
{
    throw ScenarioError(path + " must be a whole number from " + min + " to " + max + ", not " +
                        value_text(v));
}

} // namespace

std::string resolve_path(const std::string &base_dir, const std::string &path)
{
    if (path.empty() || path[0] == '/')
        return path;
    return base_dir + "/" + path;
}

std::string hex_text(const Bytes &data)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

std::optional<Bytes> bytes_from_hex(const std::string &text)
{
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    if (text.size() % 2 != 0)
        return std::nullopt;
    Bytes out(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const int hi = digit(text[2 * i]), lo = digit(text[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return std::nullopt;
        out[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    return out;
}

std::string read_text_file(const std::string &path)
{
    return read_regular_file(path, SIM_FILE_MAX_BYTES);
}

std::string member_path(const std::string &parent, const std::string &name)
{
    if (!plain_word(name))
        return parent + "[" + value_text(Json(name)) + "]";
    return parent.empty() ? name : parent + "." + name;
}

std::string index_path(const std::string &parent, size_t index)
{
    return parent + "[" + std::to_string(index) + "]";
}

std::string value_text(const Json &v)
{
    // Invalid UTF-8 in a text is shown replaced rather than failing the message.
    std::string s = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    constexpr size_t MAX = 60;
    if (s.size() > MAX)
        s = s.substr(0, MAX) + "...";
    return s;
}

int64_t whole_number(const Json &v, const std::string &path, int64_t min, int64_t max)
{
    const std::string lo = std::to_string(min), hi = std::to_string(max);
    Whole w;
    switch (parse_whole(v, w)) {
    case Parsed::NotWhole:
        not_whole(v, path, lo, hi);
    case Parsed::TooLarge:
        out_of_range(v, path, lo, hi);
    case Parsed::Ok:
        break;
    }
    constexpr uint64_t INT64_MAGNITUDE = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (w.magnitude > INT64_MAGNITUDE + (w.negative ? 1 : 0))
        out_of_range(v, path, lo, hi);
    const int64_t n = w.negative ? static_cast<int64_t>(0 - w.magnitude) : static_cast<int64_t>(w.magnitude);
    if (n < min || n > max)
        out_of_range(v, path, lo, hi);
    return n;
}

uint64_t whole_number_u64(const Json &v, const std::string &path)
{
    const std::string lo = "0", hi = std::to_string(std::numeric_limits<uint64_t>::max());
    Whole w;
    switch (parse_whole(v, w)) {
    case Parsed::NotWhole:
        not_whole(v, path, lo, hi);
    case Parsed::TooLarge:
        out_of_range(v, path, lo, hi);
    case Parsed::Ok:
        break;
    }
    if (w.negative && w.magnitude != 0)
        out_of_range(v, path, lo, hi);
    return w.magnitude;
}

ScenarioObject::ScenarioObject(const Json &value, std::string path) : value_(value), path_(std::move(path))
{
    if (!value_.is_object())
        throw ScenarioError((path_.empty() ? "the scenario" : path_) + " must be an object, not " +
                            value_text(value_));
}

const Json *ScenarioObject::get(const std::string &name)
{
    read_.insert(name);
    auto it = value_.find(name);
    if (it == value_.end() || it->is_null())
        return nullptr;
    return &*it;
}

int64_t ScenarioObject::whole(const std::string &name, int64_t fallback, int64_t min, int64_t max)
{
    const Json *v = get(name);
    return v ? whole_number(*v, path_of(name), min, max) : fallback;
}

uint64_t ScenarioObject::whole_u64(const std::string &name, uint64_t fallback)
{
    const Json *v = get(name);
    return v ? whole_number_u64(*v, path_of(name)) : fallback;
}

bool ScenarioObject::flag(const std::string &name, bool fallback)
{
    const Json *v = get(name);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        throw ScenarioError(path_of(name) + " must be true or false, not " + value_text(*v));
    return v->get<bool>();
}

std::string ScenarioObject::text(const std::string &name, const std::string &fallback)
{
    const Json *v = get(name);
    if (!v)
        return fallback;
    if (!v->is_string())
        throw ScenarioError(path_of(name) + " must be a text, not " + value_text(*v));
    return v->get<std::string>();
}

const Json *ScenarioObject::array(const std::string &name)
{
    const Json *v = get(name);
    if (v && !v->is_array())
        throw ScenarioError(path_of(name) + " must be an array, not " + value_text(*v));
    return v;
}

ScenarioObject *ScenarioObject::object(const std::string &name)
{
    auto known = children_.find(name);
    if (known != children_.end())
        return known->second.get();
    const Json *v = get(name);
    if (!v)
        return nullptr;
    auto child = std::make_unique<ScenarioObject>(*v, path_of(name));
    return children_.emplace(name, std::move(child)).first->second.get();
}

void ScenarioObject::finish() const
{
    for (auto it = value_.begin(); it != value_.end(); ++it) {
        if (read_.count(it.key()))
            continue;
        std::string msg = "unknown member " + path_of(it.key());
        auto home = home_of().find(it.key());
        if (home != home_of().end())
            msg += " (it belongs " + home->second + ")";
        throw ScenarioError(msg);
    }
    for (const auto &child : children_)
        child.second->finish();
}

} // namespace nolt::sim
