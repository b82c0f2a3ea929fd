// The usage pair read from real report descriptors and from broken ones.
#include "core/device/report_descriptor.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace nolt;

namespace
{

Bytes hex(const std::string &text)
{
    Bytes out;
    std::istringstream in(text);
    std::string b;
    while (in >> b)
        out.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
    return out;
}

TEST(ReportDescriptor, UsagePairOfTheFirstTopLevelCollection)
{
    struct Case {
        const char *name;
        const char *bytes;
        uint16_t page, usage;
    };
    const Case cases[] = {
        {"raw HID, vendor page",
         "06 60 FF 09 61 A1 01 09 62 15 00 26 FF 00 95 20 75 08 81 02 09 63 15 00 26 FF 00 95 20 75 08 91 02 "
         "C0",
         0xFF60, 0x61},
        {"boot keyboard",
         "05 01 09 06 A1 01 05 07 19 E0 29 E7 15 00 25 01 75 01 95 08 81 02 95 01 75 08 81 01 C0", 0x01,
         0x06},
        {"mouse, with a nested physical collection",
         "05 01 09 02 A1 01 09 01 A1 00 05 09 19 01 29 03 15 00 25 01 95 03 75 01 81 02 C0 C0", 0x01, 0x02},
        {"composite, the vendor collection second",
         "05 01 09 06 A1 01 75 08 95 08 81 02 C0 06 60 FF 09 61 A1 01 C0", 0x01, 0x06},
        {"a long item before the collection", "FE 02 10 AA BB 06 60 FF 09 61 A1 01 C0", 0xFF60, 0x61},
        {"usages before a main item do not count", "05 01 09 05 81 02 09 06 A1 01 C0", 0x01, 0x06},
        {"a collection without a usage", "05 0C A1 01 C0", 0x0C, 0},
        {"only the first usage", "05 01 09 06 09 02 A1 01 C0", 0x01, 0x06},
        {"a four-byte usage page keeps its low half", "07 60 FF 00 00 09 61 A1 01 C0", 0xFF60, 0x61},
        {"an end collection at the top level first", "C0 05 01 09 06 A1 01 C0", 0x01, 0x06},
        {"data running past the end", "05 01 09 06 A2 01", 0, 0},
        {"a usage page cut short", "06 60", 0, 0},
        {"a long item running past the end", "FE 09 10 AA BB", 0, 0},
        {"a long item cut in its header", "FE 02", 0, 0},
        {"no collection", "05 01 09 06 81 02", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [page, usage] = report_descriptor_usage(hex(c.bytes));
        EXPECT_EQ(page, c.page);
        EXPECT_EQ(usage, c.usage);
    }
}

} // namespace
