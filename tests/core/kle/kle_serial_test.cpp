#include "core/kle/kle_serial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

using nolt::Json;
using namespace nolt::kle;

namespace
{

Keyboard parse(const char *text)
{
    return Serial::deserialize(Json::parse(text));
}

std::string error_of(const char *text)
{
    try {
        parse(text);
    } catch (const KleError &e) {
        return e.what();
    }
    return "<no error>";
}

struct Geometry {
    double x, y, width, height, x2, y2, width2, height2;
};

void expect_geometry(const Key &k, const Geometry &g)
{
    EXPECT_DOUBLE_EQ(k.x, g.x);
    EXPECT_DOUBLE_EQ(k.y, g.y);
    EXPECT_DOUBLE_EQ(k.width, g.width);
    EXPECT_DOUBLE_EQ(k.height, g.height);
    EXPECT_DOUBLE_EQ(k.x2, g.x2);
    EXPECT_DOUBLE_EQ(k.y2, g.y2);
    EXPECT_DOUBLE_EQ(k.width2, g.width2);
    EXPECT_DOUBLE_EQ(k.height2, g.height2);
}

struct PlacementCase {
    const char *name;
    const char *rows;
    std::vector<Geometry> keys;
};

class Placement : public ::testing::TestWithParam<PlacementCase>
{
};

TEST_P(Placement, KeysLandWhereTheRowListPutsThem)
{
    const auto &c = GetParam();
    Keyboard kb = parse(c.rows);
    ASSERT_EQ(kb.keys.size(), c.keys.size());
    for (size_t i = 0; i < c.keys.size(); ++i) {
        SCOPED_TRACE("key " + std::to_string(i));
        expect_geometry(kb.keys[i], c.keys[i]);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kle, Placement,
    ::testing::Values(
        PlacementCase{"empty", "[]", {}},
        PlacementCase{"two_keys", R"([["A","B"]])", {{0, 0, 1, 1, 0, 0, 1, 1}, {1, 0, 1, 1, 0, 0, 1, 1}}},
        PlacementCase{"width_applies_to_next_key_only",
                      R"([[{"w":2},"A","B"]])",
                      {{0, 0, 2, 1, 0, 0, 2, 1}, {2, 0, 1, 1, 0, 0, 1, 1}}},
        PlacementCase{"y_offset_moves_following_rows",
                      R"([["A"],[{"y":0.5},"B"],["C"]])",
                      {{0, 0, 1, 1, 0, 0, 1, 1}, {0, 1.5, 1, 1, 0, 0, 1, 1}, {0, 2.5, 1, 1, 0, 0, 1, 1}}},
        PlacementCase{"trailing_properties_carry_but_row_start_resets_x",
                      R"([["A",{"w":2,"x":1}],["B"]])",
                      {{0, 0, 1, 1, 0, 0, 1, 1}, {0, 1, 2, 1, 0, 0, 2, 1}}},
        PlacementCase{"iso_enter",
                      R"([[{"w":1.25,"h":2,"w2":1.5,"h2":1,"x":0.25,"x2":-0.25},"Enter"]])",
                      {{0.25, 0, 1.25, 2, -0.25, 0, 1.5, 1}}},
        PlacementCase{"second_rectangle_resets_after_key",
                      R"([[{"w":1.25,"h":2,"w2":1.5,"h2":1,"x2":-0.25},"A","B"]])",
                      {{0, 0, 1.25, 2, -0.25, 0, 1.5, 1}, {1.25, 0, 1, 1, 0, 0, 1, 1}}},
        PlacementCase{"metadata_first_is_ignored",
                      R"([{"name":"kb","author":"me"},["A"]])",
                      {{0, 0, 1, 1, 0, 0, 1, 1}}},
        PlacementCase{"other_top_level_elements_are_passed_over",
                      R"([["A"],"stray",3,["B"]])",
                      {{0, 0, 1, 1, 0, 0, 1, 1}, {0, 1, 1, 1, 0, 0, 1, 1}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KleRotation, ClusterOriginPlacesRowsAndCarriesAngle)
{
    Keyboard kb = parse(R"([[{"r":15,"rx":1,"ry":2},"A"],["B"],[{"x":0.5},"C"]])");
    ASSERT_EQ(kb.keys.size(), 3u);
    for (const Key &k : kb.keys) {
        EXPECT_DOUBLE_EQ(k.rotation_angle, 15);
        EXPECT_DOUBLE_EQ(k.rotation_x, 1);
        EXPECT_DOUBLE_EQ(k.rotation_y, 2);
    }
    EXPECT_DOUBLE_EQ(kb.keys[0].x, 1);
    EXPECT_DOUBLE_EQ(kb.keys[0].y, 2);
    EXPECT_DOUBLE_EQ(kb.keys[1].x, 1);
    EXPECT_DOUBLE_EQ(kb.keys[1].y, 3);
    EXPECT_DOUBLE_EQ(kb.keys[2].x, 1.5);
    EXPECT_DOUBLE_EQ(kb.keys[2].y, 4);
}

TEST(KleRotation, NewClusterRestartsFromItsOrigin)
{
    // A second "rx" alone keeps the cluster's y.
    Keyboard kb = parse(R"([[{"rx":1,"ry":2},"A"],[{"rx":4},"B"]])");
    ASSERT_EQ(kb.keys.size(), 2u);
    EXPECT_DOUBLE_EQ(kb.keys[1].x, 4);
    EXPECT_DOUBLE_EQ(kb.keys[1].y, 2);
    EXPECT_DOUBLE_EQ(kb.keys[1].rotation_y, 2);
}

struct LabelCase {
    const char *name;
    const char *rows;
    std::vector<std::pair<size_t, std::string>> slots; // every other slot is empty
};

class Labels : public ::testing::TestWithParam<LabelCase>
{
};

TEST_P(Labels, LinesGoToTheSlotsOfTheAlignment)
{
    const auto &c = GetParam();
    Keyboard kb = parse(c.rows);
    ASSERT_EQ(kb.keys.size(), 1u);
    const Key &k = kb.keys[0];
    ASSERT_EQ(k.labels.size(), 12u);
    std::vector<std::optional<std::string>> want(12);
    for (const auto &[slot, text] : c.slots)
        want[slot] = text;
    EXPECT_EQ(k.labels, want);
}

INSTANTIATE_TEST_SUITE_P(
    Kle, Labels,
    ::testing::Values(
        LabelCase{"one_line_to_slot_0", R"([["1,2"]])", {{0, "1,2"}}},
        LabelCase{"line_3_to_slot_8", R"([["0,1\n\n\n2,1"]])", {{0, "0,1"}, {8, "2,1"}}},
        LabelCase{
            "line_9_to_slot_4_marks_encoder", R"([["0,1\n\n\n\n\n\n\n\n\ne"]])", {{0, "0,1"}, {4, "e"}}},
        LabelCase{"line_4_to_slot_10", R"([["0,1\n\n\n\ne"]])", {{0, "0,1"}, {10, "e"}}},
        LabelCase{"align_7_moves_line_0_to_slot_4", R"([[{"a":7},"0,1"]])", {{4, "0,1"}}},
        LabelCase{"align_5_drops_line_2", R"([[{"a":5},"top\nbottom\ngone"]])", {{1, "top"}, {7, "bottom"}}},
        LabelCase{"empty_legend_has_twelve_empty_slots", R"([[""]])", {}},
        // Lines past the twelfth have no slot (real definitions carry one).
        LabelCase{"thirteenth_line_dropped",
                  R"([["0,0\n\n\n3,1\n\n\n\n\n\n\n\n\ne0"]])",
                  {{0, "0,0"}, {8, "3,1"}}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(KleLabels, ReorderDropsEmptyItemsAndItemsWithoutSlot)
{
    std::vector<std::optional<double>> sizes = {5, 0, std::nullopt, 7};
    auto placed = Serial::reorderLabelsIn(sizes, 1); // line 0 -> 1, line 3 -> no slot
    std::vector<std::optional<double>> want(12);
    want[1] = 5;
    EXPECT_EQ(placed, want);
}

TEST(KleTextSize, SizesFollowAlignmentAndDefaultsAreEmptied)
{
    Keyboard kb = parse(R"([[{"fa":[3,5,0,4]},"a\nb\nc\nd","x"],
                            [{"f":4},"p\nq"],
                            [{"f2":6},"m\nn"],
                            [{"f":5,"fa":[5,6]},"u\nv"]])");
    ASSERT_EQ(kb.keys.size(), 5u);
    std::vector<std::optional<double>> first(12);
    first[6] = 5; // line 1; line 0 has the default size 3, line 2 the empty 0
    first[8] = 4; // line 3
    EXPECT_EQ(kb.keys[0].textSize, first);
    // Sizes of slots without a legend are emptied.
    std::vector<std::optional<double>> second(12);
    EXPECT_EQ(kb.keys[1].textSize, second);
    // "f" empties the list and changes the default.
    EXPECT_DOUBLE_EQ(kb.keys[2].default_.textSize, 4);
    EXPECT_EQ(kb.keys[2].textSize, second);
    // "f2" alone sets lines 1 to 11.
    std::vector<std::optional<double>> fourth(12);
    fourth[6] = 6;
    EXPECT_EQ(kb.keys[3].textSize, fourth);
    // A size equal to the changed default is empty too.
    std::vector<std::optional<double>> fifth(12);
    fifth[6] = 6;
    EXPECT_EQ(kb.keys[4].textSize, fifth);
}

TEST(KleTextColor, FirstLineSetsDefaultAndEqualColoursAreEmptied)
{
    Keyboard kb = parse(R"([[{"t":"#111111\n#222222"},"a\nb\nc","d"]])");
    ASSERT_EQ(kb.keys.size(), 2u);
    EXPECT_EQ(kb.keys[0].default_.textColor, "#111111");
    std::vector<std::optional<std::string>> want(12);
    want[6] = "#222222";
    EXPECT_EQ(kb.keys[0].textColor, want);
    EXPECT_EQ(kb.keys[1].textColor, std::vector<std::optional<std::string>>(12));
}

TEST(KleFlags, OneShotFlagsResetAndGhostSticks)
{
    Keyboard kb =
        parse(R"([[{"d":true,"n":true,"l":true,"g":true,"c":"#ff0000","p":"DSA","sm":"cherry"},"A","B"],
                            [{"g":false},"C"]])");
    ASSERT_EQ(kb.keys.size(), 3u);
    EXPECT_TRUE(kb.keys[0].decal);
    EXPECT_TRUE(kb.keys[0].nub);
    EXPECT_TRUE(kb.keys[0].stepped);
    for (const Key &k : kb.keys) {
        EXPECT_TRUE(k.ghost);
        EXPECT_EQ(k.color, "#ff0000");
        EXPECT_EQ(k.profile, "DSA");
        EXPECT_EQ(k.sm, "cherry");
    }
    EXPECT_FALSE(kb.keys[1].decal);
    EXPECT_FALSE(kb.keys[1].nub);
    EXPECT_FALSE(kb.keys[1].stepped);
}

TEST(KleKey, FreshKeyIsOneUnitWithNoAnnotations)
{
    Key k;
    EXPECT_EQ(k.color, "#cccccc");
    EXPECT_EQ(k.textColor.size(), 12u);
    EXPECT_DOUBLE_EQ(k.width, 1);
    EXPECT_DOUBLE_EQ(k.height2, 1);
    EXPECT_FALSE(k.row || k.col || k.encoder_idx || k.encoder_dir);
    EXPECT_EQ(k.layout_index, -1);
    EXPECT_EQ(k.layout_option, -1);
    Keyboard kb = parse(R"([["A"]])");
    EXPECT_FALSE(kb.keys[0].row.has_value());
    EXPECT_EQ(kb.keys[0].layout_option, -1);
    EXPECT_EQ(kb.meta.backcolor, "#eeeeee");
}

struct ErrorCase {
    const char *name;
    const char *rows;
    const char *message; // the whole text
};

class Errors : public ::testing::TestWithParam<ErrorCase>
{
};

TEST_P(Errors, MalformedInputIsTheReadersError)
{
    EXPECT_EQ(error_of(GetParam().rows), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Kle, Errors,
    ::testing::Values(
        ErrorCase{"rotation_after_first_item", R"([["A",{"r":10},"B"]])",
                  R"(Error: rotation can only be specified on the first key in a row {"r":10})"},
        ErrorCase{"rx_after_first_item", R"([["A",{"rx":1}]])",
                  R"(Error: rotation can only be specified on the first key in a row {"rx":1})"},
        ErrorCase{"metadata_later", R"([["A"],{"name":"x"}])",
                  R"(Error: keyboard metadata must the be first element {"name":"x"})"},
        ErrorCase{"alignment_out_of_range", R"([[{"a":8},"A"]])",
                  R"(Error: alignment "a" must be a whole number from 0 to 7 {"a":8})"},
        ErrorCase{"alignment_negative", R"([[{"a":-1},"A"]])",
                  R"(Error: alignment "a" must be a whole number from 0 to 7 {"a":-1})"},
        ErrorCase{"alignment_fraction", R"([[{"a":2.5},"A"]])",
                  R"(Error: alignment "a" must be a whole number from 0 to 7 {"a":2.5})"},
        ErrorCase{"number_in_row", R"([["A",3]])", "Error: a row holds only legends and property objects 3"},
        ErrorCase{"null_in_row", R"([[null]])", "Error: a row holds only legends and property objects null"},
        ErrorCase{"nested_array_in_row", R"([[["A"]]])",
                  R"(Error: a row holds only legends and property objects ["A"])"},
        ErrorCase{"width_as_text", R"([[{"w":"2"},"A"]])",
                  R"(Error: property "w" must be a number {"w":"2"})"},
        ErrorCase{"flag_as_number", R"([[{"d":1},"A"]])",
                  R"(Error: property "d" must be true or false {"d":1})"},
        ErrorCase{"colour_as_number", R"([[{"c":5},"A"]])", R"(Error: property "c" must be a text {"c":5})"},
        ErrorCase{"sizes_not_a_list", R"([[{"fa":4},"A"]])",
                  R"(Error: property "fa" must be a list of numbers {"fa":4})"},
        ErrorCase{"sizes_with_text", R"([[{"fa":[3,"x"]},"A"]])",
                  R"(Error: property "fa" must be a list of numbers {"fa":[3,"x"]})"},
        ErrorCase{"not_a_list", R"({"rows":[]})", R"(Error: the layout must be a list of rows {"rows":[]})"}),
    [](const auto &info) { return std::string(info.param.name); });

// An array nested `depth` levels deep around `inner`, built without recursion.
Json nested(size_t depth, Json inner)
{
    for (size_t i = 0; i < depth; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(inner));
        inner = std::move(outer);
    }
    return inner;
}

// A JSON array of the items, moved in: an initializer list would copy them,
// and copying a deeply nested value recurses.
template <typename... T> Json list(T &&...items)
{
    Json a = Json::array();
    (a.push_back(Json(std::forward<T>(items))), ...);
    return a;
}

std::string error_of(const Json &rows)
{
    try {
        Serial::deserialize(rows);
    } catch (const KleError &e) {
        return e.what();
    }
    return "<no error>";
}

// The offending element is rendered into the error, shortened: no document,
// however deep or long, can exhaust the stack or make a huge message.
TEST(KleErrors, OffendingElementIsShownShortenedWhateverItsSize)
{
    const std::string deep_item = error_of(list(list(nested(100000, "A"))));
    // Eight levels are shown, the ninth is elided.
    EXPECT_EQ(deep_item, "Error: a row holds only legends and property objects " + std::string(9, '[') +
                             "..." + std::string(9, ']'));

    Json deep_property = Json::object();
    deep_property["w"] = nested(100000, 1);
    EXPECT_EQ(error_of(list(list(std::move(deep_property), "A"))),
              R"(Error: property "w" must be a number {"w":)" + std::string(8, '[') + "..." +
                  std::string(8, ']') + "}");

    Json metadata = {{"name", std::string(100000, 'x')}, {"notes", "n"}};
    const std::string long_text = error_of(Json::array({Json::array({"A"}), metadata}));
    EXPECT_EQ(long_text.rfind("Error: keyboard metadata must the be first element {\"name\":\"xxx", 0), 0u);
    EXPECT_LE(long_text.size(), 60 + Serial::MAX_ERROR_EXCERPT);
    EXPECT_EQ(long_text.substr(long_text.size() - 4), "x...");

    Json wide = Json::array();
    for (int i = 0; i < 100000; ++i)
        wide.push_back(i);
    const std::string wide_item = error_of(Json::array({Json::array({"A", wide})}));
    EXPECT_EQ(wide_item.rfind("Error: a row holds only legends and property objects [0,1,2,3,", 0), 0u);
    EXPECT_LE(wide_item.size(), 60 + Serial::MAX_ERROR_EXCERPT);

    // Text that is not UTF-8 is shown with replacement characters, not refused.
    EXPECT_EQ(error_of(Json::array({Json::array({Json{{"c", 5}, {"p", "\xff"}}})})),
              "Error: property \"c\" must be a text {\"c\":5,\"p\":\"\xef\xbf\xbd\"}");
    // Short elements read exactly as compact JSON.
    EXPECT_EQ(Serial::excerpt(Json::parse(R"({"a":[1,2.5,{"b":null}],"t":"\n\u00e9"})")),
              "{\"a\":[1,2.5,{\"b\":null}],\"t\":\"\\n\u00e9\"}");
}

// A layout may hold at most MAX_KEYS keys; the reader stops at the first key
// beyond, so a small document cannot make it build millions.
TEST(KleLimits, KeysBeyondTheLimitAreRefusedAsTheyAreRead)
{
    Json row = Json::array();
    for (size_t i = 0; i < Serial::MAX_KEYS; ++i)
        row.push_back("0,0");
    EXPECT_EQ(Serial::deserialize(Json::array({row})).keys.size(), Serial::MAX_KEYS);

    Json split = Json::array({Json::array({"0,0"}), row});
    EXPECT_EQ(error_of(split), "Error: a layout may hold at most 4096 keys");
    try {
        Serial::deserialize(Json::array({Json::array({"A", "B", "C"})}), 2);
        ADD_FAILURE() << "no error";
    } catch (const KleError &e) {
        EXPECT_STREQ(e.what(), "Error: a layout may hold at most 2 keys");
    }
}

// Legend lines and text sizes beyond the twelfth have no slot: they are
// dropped while reading, and sizes are still checked.
TEST(KleLimits, LinesAndSizesBeyondTwelveAreDropped)
{
    Json sizes = Json::array();
    for (int i = 0; i < 100000; ++i)
        sizes.push_back(4);
    std::string legend;
    for (int i = 0; i < 100000; ++i)
        legend += std::to_string(i) + "\n";
    Keyboard kb =
        Serial::deserialize(Json::array({Json::array({Json{{"a", 0}, {"fa", sizes}}, legend, "x"})}));
    ASSERT_EQ(kb.keys.size(), 2u);
    // Alignment 0 puts line 11 in slot 10.
    EXPECT_EQ(kb.keys[0].label(10), "11");
    EXPECT_EQ(kb.keys[0].labels.size(), 12u);
    EXPECT_EQ(kb.keys[0].textSize[10], 4);
    EXPECT_EQ(kb.keys[1].textSize[0], 4);

    sizes.push_back("big");
    EXPECT_EQ(error_of(Json::array({Json::array({Json{{"fa", sizes}}, "x"})}))
                  .rfind(R"(Error: property "fa" must be a list of numbers {"fa":[4,4,)", 0),
              0u);
}

TEST(KleErrors, ExtraMembersAndUnknownPropertiesArePassedOver)
{
    Keyboard kb = parse(R"([[{"zz":[1,2],"_note":null},"A"]])");
    EXPECT_EQ(kb.keys.size(), 1u);
}

// Every published definition parses, but the one that rotates on a later item
// of a row, which the editor itself rejects too.
TEST(KleCorpus, EveryDefinitionParsesButTheRotatedOne)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(NOLT_CORPUS) / "via";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no corpus at " << root;
    size_t parsed = 0;
    std::vector<std::string> failed;
    for (const auto &e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file() || e.path().extension() != ".json")
            continue;
        std::ifstream in(e.path());
        Json def = Json::parse(in);
        const std::string rel = fs::relative(e.path(), root).generic_string();
        try {
            Keyboard kb = Serial::deserialize(def.at("layouts").at("keymap"));
            EXPECT_FALSE(kb.keys.empty()) << rel;
            ++parsed;
        } catch (const KleError &err) {
            failed.push_back(rel);
            EXPECT_EQ(rel.rfind("owlab/spring/", 0), 0u) << rel << ": " << err.what();
            EXPECT_NE(
                std::string(err.what()).find("rotation can only be specified on the first key in a row"),
                std::string::npos);
        }
    }
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_GT(parsed, 1000u);
}

} // namespace
