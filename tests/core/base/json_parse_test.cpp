#include "core/json_parse.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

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
}

} // namespace
} // namespace nolt
