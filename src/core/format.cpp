#include "core/format.h"

namespace nolt::detail {

std::string format_args(const std::string &tmpl, const std::vector<FormatArg> &args)
{
    std::string out;
    out.reserve(tmpl.size() + 16);
    size_t next = 0;
    for (size_t i = 0; i < tmpl.size(); ++i) {
        char c = tmpl[i];
        if (c == '{' && i + 1 < tmpl.size() && tmpl[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        if (c == '}' && i + 1 < tmpl.size() && tmpl[i + 1] == '}') {
            out += '}';
            ++i;
            continue;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        size_t close = tmpl.find('}', i);
        if (close == std::string::npos || next >= args.size()) {
            out += c;
            continue;
        }
        std::string fmt_spec = tmpl.substr(i + 1, close - i - 1);
        const FormatArg &a = args[next++];
        if (fmt_spec.size() >= 2 && fmt_spec[0] == ':' && a.integral &&
            (fmt_spec.back() == 'X' || fmt_spec.back() == 'x')) {
            int width = 0;
            for (size_t k = 1; k + 1 < fmt_spec.size(); ++k)
                if (fmt_spec[k] >= '0' && fmt_spec[k] <= '9')
                    width = width * 10 + (fmt_spec[k] - '0');
            out += hex(a.bits, width, fmt_spec.back() == 'X');
        } else {
            out += a.text;
        }
        i = close;
    }
    return out;
}

} // namespace nolt::detail
