#include "core/json_parse.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace nolt
{
namespace
{

std::string nested(int depth, char open = '[', char close = ']')
{
    return std::string(static_cast<size_t>(depth), open) + std::string(static_cast<size_t>(depth), close);
}

TEST(JsonParse, AcceptsDocumentsUpToTheLimit)
{
    EXPECT_NO_THROW(parse_json(nested(JSON_MAX_DEPTH)));
    EXPECT_EQ(parse_json(R"({"a": [1, {"b": "x"}]})")["a"][1]["b"], "x");
}

TEST(JsonParse, RefusesDeeperDocumentsWithoutCrashing)
{
    for (int depth : {JSON_MAX_DEPTH + 1, 100000}) {
        SCOPED_TRACE(depth);
        try {
            parse_json(nested(depth));
            FAIL() << "accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("nested deeper than 256"), std::string::npos) << e.what();
        }
    }
    // Objects count as well as arrays, and the limit applies to unbalanced text too.
    std::string objects;
    for (int i = 0; i < 300; ++i)
        objects += "{\"a\":";
    EXPECT_THROW(parse_json(objects), std::runtime_error);
}

TEST(JsonParse, BracketsInsideStringsDoNotCount)
{
    const std::string text = "[\"" + std::string(1000, '[') + "\\\"" + std::string(1000, '{') + "\"]";
    EXPECT_EQ(json_depth(text.data(), text.data() + text.size()), 1);
    EXPECT_NO_THROW(parse_json(text));
}

TEST(JsonParse, InvalidTextIsAParseError)
{
    EXPECT_THROW(parse_json("{\"a\": "), nlohmann::json::parse_error);
    EXPECT_THROW(parse_json(""), nlohmann::json::parse_error);
    EXPECT_THROW(parse_json("[1] x"), nlohmann::json::parse_error);
    EXPECT_THROW(parse_json("[1e999]"), nlohmann::json::out_of_range);
}

// The same tree, member order and all, as nlohmann's own parser builds.
TEST(JsonParse, BuildsTheTreeNlohmannBuilds)
{
    std::string many = "{";
    for (int i = 0; i < 40; ++i)
        many += "\"k" + std::to_string(i % 13) + "\": [" + std::to_string(i) + "], ";
    many += "\"last\": {}}";
    const std::vector<std::string> texts = {
        R"({"b": 1, "a": [true, null, -5, 18446744073709551615, 2.5, "x\u00e9"], "c": {"z": {}, "y": []}})",
        R"({"a": 1, "b": 2, "a": 3})",                       // a repeated name: the last value, first place
        R"({"a": {"x": 1}, "a": {"y": 2}, "b": 0, "a": 4})", // more than twice
        many,                                                // repeated names in a larger object
        R"([{"a": 1, "a": [{"b": 1, "b": 2}]}])",
        R"("just text")",
        "  7  ",
    };
    for (const std::string &text : texts) {
        SCOPED_TRACE(text);
        const Json ours = parse_json(text);
        const Json theirs = Json::parse(text);
        EXPECT_EQ(ours, theirs);
        EXPECT_EQ(ours.dump(), theirs.dump()) << "member order";
    }
}

double cpu_seconds(const std::function<void()> &run)
{
    const std::clock_t start = std::clock();
    run();
    return double(std::clock() - start) / CLOCKS_PER_SEC;
}

// An object of 200,000 members: looking up each earlier member as it is
// added takes minutes, appending takes a few milliseconds.
TEST(JsonParse, LargeObjectsParseInLinearTime)
{
    const size_t members = 200000;
    std::string distinct = "{", same = "{";
    for (size_t i = 0; i < members; ++i) {
        distinct += (i ? ", \"" : "\"") + std::to_string(i) + "\": " + std::to_string(i);
        same += std::string(i ? ", " : "") + "\"name\": " + std::to_string(i);
    }
    distinct += "}";
    same += "}";
    Json doc;
    EXPECT_LT(cpu_seconds([&] { doc = parse_json(distinct); }), 5.0);
    ASSERT_EQ(doc.size(), members);
    EXPECT_EQ(doc.begin().key(), "0");
    EXPECT_EQ(doc.back(), members - 1);
    EXPECT_LT(cpu_seconds([&] { doc = parse_json(same); }), 5.0);
    EXPECT_EQ(doc, Json({{"name", members - 1}}));
}

// Documents of nothing but tiny values take many times their size once read:
// refused as soon as the tree would pass the bound, whatever its shape.
TEST(JsonParse, MemoryBeyondTheBoundIsRefusedWhileParsing)
{
    JsonLimits limits;
    limits.max_tree_bytes = size_t(1) << 20;
    auto repeated = [](const std::string &open, const std::string &item, const std::string &close, size_t n) {
        std::string text = open;
        for (size_t i = 0; i < n; ++i)
            text += (i ? "," : "") + item;
        return text + close;
    };
    const std::vector<std::string> tiny = {
        repeated("[", "[]", "]", 40000),
        repeated("[", "{}", "]", 40000),
        repeated("[", "\"\"", "]", 40000),
        repeated("[", "0", "]", 60000),
        repeated("[", "\"" + std::string(100, 'x') + "\"", "]", 8000),
        repeated("{", "\"a\":0", "}", 30000), // repeated names cost while reading, too
    };
    for (const std::string &text : tiny) {
        SCOPED_TRACE(text.substr(0, 20));
        EXPECT_LT(text.size(), limits.max_tree_bytes);
        try {
            parse_json(text, limits);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "the JSON text would take more than 1 MiB of memory once read");
        }
        EXPECT_NO_THROW(parse_json(text)) << "the default bound takes it";
    }
    EXPECT_NO_THROW(parse_json(repeated("[", "[]", "]", 4000), limits));
}

TEST(JsonParse, CountLimitsApplyAtTheirPlace)
{
    JsonLimits limits;
    limits.counts = {{{"macro"}, 3, "macros"}, {{"layout", "*"}, 2, "rows"}, {{"s"}, 2, "settings"}};
    struct Case {
        const char *text;
        const char *error; // nullptr: accepted
    };
    const std::vector<Case> cases = {
        {R"({"macro": [1, 2, 3], "layout": [[1, 2], [3, 4]], "s": {"1": 0, "2": 0}})", nullptr},
        {R"({"macro": [1, 2, 3, 4]})", "\"macro\" holds more than 3 macros"},
        {R"({"layout": [[1], [1, 2, 3]]})", "layout[1] holds more than 2 rows"},
        {R"({"layout": {"a": [1], "b": [1, 2, 3]}})", "layout.b holds more than 2 rows"},
        {R"({"s": {"1": 0, "2": 0, "3": 0}})", "\"s\" holds more than 2 settings"},
        // Elsewhere the same names are not limited.
        {R"({"x": {"macro": [1, 2, 3, 4, 5]}, "layout": [1, 2, 3, 4], "s2": [1, 2, 3]})", nullptr},
        {R"([{"macro": [1, 2, 3, 4]}])", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        if (!c.error) {
            EXPECT_NO_THROW(parse_json(c.text, limits));
            continue;
        }
        try {
            parse_json(c.text, limits);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
}

} // namespace
} // namespace nolt
