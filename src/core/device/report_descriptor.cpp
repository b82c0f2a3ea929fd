#include "core/device/report_descriptor.h"

#include <optional>

namespace nolt
{
namespace
{

constexpr uint8_t LONG_ITEM = 0xFE;

enum ItemType : uint8_t { MAIN = 0, GLOBAL = 1, LOCAL = 2 };
constexpr uint8_t MAIN_COLLECTION = 0xA;
constexpr uint8_t GLOBAL_USAGE_PAGE = 0x0;
constexpr uint8_t LOCAL_USAGE = 0x0;

} // namespace

std::pair<uint16_t, uint16_t> report_descriptor_usage(const Bytes &d)
{
    static const size_t data_size[] = {0, 1, 2, 4};
    uint16_t usage_page = 0;
    std::optional<uint16_t> first_usage; // since the last main item
    size_t i = 0;
    while (i < d.size()) {
        const uint8_t prefix = d[i];
        if (prefix == LONG_ITEM) {
            // Size byte, tag byte, then the data.
            if (i + 2 >= d.size())
                break;
            const size_t next = i + 3 + d[i + 1];
            if (next > d.size())
                break;
            i = next;
            continue;
        }
        const size_t size = data_size[prefix & 3];
        if (i + 1 + size > d.size())
            break;
        uint32_t data = 0;
        for (size_t k = 0; k < size; ++k)
            data |= static_cast<uint32_t>(d[i + 1 + k]) << (8 * k);
        const uint8_t type = (prefix >> 2) & 3;
        const uint8_t tag = prefix >> 4;
        i += 1 + size;
        if (type == GLOBAL && tag == GLOBAL_USAGE_PAGE) {
            usage_page = static_cast<uint16_t>(data);
        } else if (type == LOCAL && tag == LOCAL_USAGE) {
            if (!first_usage)
                first_usage = static_cast<uint16_t>(data);
        } else if (type == MAIN) {
            // The first collection of all is the first top-level one, and it
            // decides: nothing after it can change the answer.
            if (tag == MAIN_COLLECTION)
                return {usage_page, first_usage.value_or(0)};
            first_usage.reset();
        }
    }
    return {0, 0};
}

} // namespace nolt
