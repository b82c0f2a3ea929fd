// Formatting of the fixed message templates: "{}" is the value as text,
// "{:04X}" / "{:02X}" / "{:08X}" upper-case hexadecimal with leading zeros,
// "{:x}" lower-case hexadecimal. Texts are kept as templates (they are also the
// keys of the translation table) and formatted after translation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

namespace nolt
{

inline std::string hex(uint64_t v, int width, bool upper = true)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, upper ? "%0*llX" : "%0*llx", width, static_cast<unsigned long long>(v));
    return buf;
}

namespace detail
{

struct FormatArg {
    std::string text;      // the value as "{}" shows it
    bool integral = false; // whether hexadecimal specs apply
    uint64_t bits = 0;     // the value's bits for hexadecimal specs
};

template <typename T> FormatArg make_arg(const T &v)
{
    FormatArg a;
    if constexpr (std::is_same_v<T, bool>) {
        a.text = v ? "True" : "False";
    } else if constexpr (std::is_integral_v<T>) {
        a.text = std::to_string(v);
        a.integral = true;
        a.bits = static_cast<uint64_t>(v);
    } else if constexpr (std::is_convertible_v<T, std::string>) {
        a.text = std::string(v);
    } else {
        std::ostringstream os;
        os << v;
        a.text = os.str();
    }
    return a;
}

std::string format_args(const std::string &tmpl, const std::vector<FormatArg> &args);

} // namespace detail

// format("VID={:04X}, path={}", vid, path). Unknown specs print the value as text;
// a placeholder without an argument stays as written.
template <typename... Args> std::string format(const std::string &tmpl, const Args &...args)
{
    return detail::format_args(tmpl, {detail::make_arg(args)...});
}

// The same with values that are already text, for templates whose values are
// kept beside them (to be translated before they are filled in).
inline std::string format_list(const std::string &tmpl, const std::vector<std::string> &args)
{
    std::vector<detail::FormatArg> values;
    for (const std::string &a : args)
        values.push_back(detail::make_arg(a));
    return detail::format_args(tmpl, values);
}

} // namespace nolt
