#include "core/protocol/layout_options.h"

#include <algorithm>

namespace nolt
{
namespace
{

std::string label_text(const Json &j)
{
    return j.is_string() ? j.get<std::string>() : j.dump();
}

} // namespace

size_t LayoutOption::bits() const
{
    if (!select)
        return 1;
    size_t len = 0;
    for (size_t v = variants.empty() ? 0 : variants.size() - 1; v; v >>= 1)
        ++len;
    return std::max<size_t>(len, 1);
}

LayoutOptions::LayoutOptions(const Json &labels)
{
    if (!labels.is_array())
        return;
    for (const Json &item : labels) {
        LayoutOption o;
        if (item.is_array() && !item.empty()) {
            o.select = true;
            o.title = label_text(item[0]);
            for (size_t i = 1; i < item.size(); ++i)
                o.variants.push_back(label_text(item[i]));
        } else {
            o.title = label_text(item);
        }
        options_.push_back(std::move(o));
    }
}

uint32_t LayoutOptions::pack(const std::vector<int> &choices) const
{
    uint64_t word = 0;
    for (size_t i = 0; i < options_.size(); ++i) {
        const size_t bits = options_[i].bits();
        const int c = i < choices.size() ? choices[i] : 0;
        const uint64_t n = options_[i].select ? static_cast<uint64_t>(std::max(c, 0)) : (c != 0 ? 1 : 0);
        word = bits >= 64 ? n : (word << bits) | (n & ((uint64_t{1} << bits) - 1));
    }
    return static_cast<uint32_t>(word);
}

std::vector<int> LayoutOptions::unpack(uint64_t word) const
{
    std::vector<int> out(options_.size(), 0);
    // The last option takes the lowest bits; beyond the word's 64 bits all read 0.
    size_t shift = 0;
    for (size_t i = options_.size(); i-- > 0;) {
        const LayoutOption &o = options_[i];
        const size_t bits = o.bits();
        uint64_t n = 0;
        if (shift < 64) {
            n = word >> shift;
            if (bits < 64)
                n &= (uint64_t{1} << bits) - 1;
        }
        shift += bits;
        if (o.select)
            out[i] = n < o.variants.size() ? static_cast<int>(n) : 0;
        else
            out[i] = n == 1 ? 1 : 0;
    }
    return out;
}

int LayoutOptions::choice(uint64_t word, int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= options_.size())
        return 0;
    return unpack(word)[static_cast<size_t>(index)];
}

} // namespace nolt
