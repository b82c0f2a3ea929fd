// What a layout file may hold, checked while it is read: counts beyond any
// keyboard's refuse the file before its tree is built, and large files are
// checked in time linear in their size.
#include "core/json_parse.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/dummy_keyboard.h"
#include "core/protocol/layout_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>

using namespace nolt;
using ::testing::HasSubstr;

namespace
{

Json list_of(size_t n, const Json &element)
{
    return Json(Json::array_t(n, element));
}

// {"<from>": value, "<from + 1>": value, ...}, written out rather than built
// member by member (each insertion into an ordered object looks at all before).
std::string object_text(int from, int count, int value)
{
    std::string text = "{";
    for (int i = from; i < from + count; ++i)
        text += (i > from ? ", \"" : "\"") + std::to_string(i) + "\": " + std::to_string(value);
    return text + "}";
}

double cpu_seconds(const std::function<void()> &run)
{
    const std::clock_t start = std::clock();
    run();
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

long peak_rss_kib()
{
    struct rusage usage {
    };
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class LayoutFileLimits : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        std::ifstream in(std::string(NOLT_FIXTURES) + "/defs/demo40.json");
        std::stringstream s;
        s << in.rdbuf();
        const Json def = Json::parse(s.str());
        offline.reload(&def);
        saved = Json::parse(offline.save_layout());
    }
    void TearDown() override { reset_keycodes(); }

    DummyKeyboard offline;
    Json saved;
};

TEST_F(LayoutFileLimits, CountsNoKeyboardHasAreRefusedWhileReading)
{
    struct Case {
        const char *member;
        Json value;
        const char *error; // nullptr: accepted
    };
    const Json settings = parse_json(object_text(0, 65537, 0));
    const std::vector<Case> cases = {
        {"layout", list_of(256, Json::array()), "\"layout\" holds more than 255 layers"},
        {"layout", Json::array({list_of(257, Json::array())}), "layout[0] holds more than 256 rows"},
        {"layout", Json::array({Json::array({list_of(257, -1)})}),
         "layout[0][0] holds more than 256 columns"},
        {"encoder_layout", list_of(256, Json::array()), "\"encoder_layout\" holds more than 255 layers"},
        {"encoder_layout", Json::array({list_of(257, Json::array({-1, -1}))}),
         "encoder_layout[0] holds more than 256 encoders"},
        {"macro", list_of(256, Json::array()), "\"macro\" holds more than 255 macros"},
        {"macro", list_of(255, Json::array()), nullptr},
        {"tap_dance", list_of(256, Json::array()), "\"tap_dance\" holds more than 255 entries"},
        {"combo", list_of(256, Json::array()), "\"combo\" holds more than 255 entries"},
        {"key_override", list_of(256, Json::object()), "\"key_override\" holds more than 255 entries"},
        {"alt_repeat_key", list_of(256, Json::object()), "\"alt_repeat_key\" holds more than 255 entries"},
        {"settings", settings, "\"settings\" holds more than 65536 settings"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.value.dump().substr(0, 30));
        Json doc = saved;
        doc[c.member] = c.value;
        if (!c.error) {
            EXPECT_NO_THROW(offline.restore_layout(doc.dump(), true));
            continue;
        }
        for (auto read : std::vector<std::function<void()>>{
                 [&] { offline.restore_layout(doc.dump(), true); },
                 [&] { layout_file_is_for(offline, doc.dump()); },
             }) {
            try {
                read();
                ADD_FAILURE() << "accepted";
            } catch (const LayoutFileError &e) {
                EXPECT_EQ(e.what(), "the layout file is refused: " + std::string(c.error));
            }
        }
    }
}

// 16 MiB of empty macros took half a GiB once read; the count stops it at
// the 256th macro.
TEST_F(LayoutFileLimits, AFileOfEmptyMacrosIsRefusedSmallAndQuickly)
{
    std::string text =
        R"({"version": 1, "uid": -1, "layout": [], "encoder_layout": [], "layout_options": -1, "macro": [)";
    text.reserve(LAYOUT_FILE_MAX_BYTES);
    while (text.size() + 8 < LAYOUT_FILE_MAX_BYTES)
        text += "[], ";
    text += "[]]}";
    const long before = peak_rss_kib();
    EXPECT_LT(cpu_seconds([&] { EXPECT_THROW(offline.restore_layout(text, true), LayoutFileError); }), 2.0);
    EXPECT_LT(peak_rss_kib() - before, 64 * 1024) << "KiB grown while reading";
}

// A member of 200,000 names took minutes to check, one of settings too.
TEST_F(LayoutFileLimits, LargeObjectsAreCheckedInLinearTime)
{
    Json doc = saved;
    doc.erase("settings");
    std::string text = doc.dump();
    text.pop_back();
    text +=
        ", \"extra\": " + object_text(0, 200000, 1) + ", \"settings\": " + object_text(1000, 60000, 1) + "}";
    RestoreReport report;
    EXPECT_LT(cpu_seconds([&] { report = offline.restore_layout(text, true); }), 5.0);
    EXPECT_EQ(report.unknown_settings, 60000u);
}

} // namespace
