// Firmware settings: the shipped schema, schema mistakes found at start-up,
// and the query, get, set and reset exchanges against the simulated keyboard.
#include "sim_keyboard.h"

#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/sim/keyboard_config.h"
#include "core/sim/scenario_reader.h"

#include <gmock/gmock.h>

using namespace nolt;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace
{

// The simulator's factory settings, as a scenario without "settings" gets them.
std::map<uint16_t, sim::SettingDef> simulator_defaults()
{
    const Json plain = {{"type", "keyboard"}};
    sim::ScenarioObject dev(plain, "device");
    std::map<uint16_t, sim::SettingDef> out;
    for (const sim::SettingDef &sd : sim::parse_keyboard_config(dev, ".").settings)
        out[sd.qsid] = sd;
    return out;
}

TEST(SettingsSchemaFile, ShippedSchemaAgreesWithTheSimulatorsDefaultSettings)
{
    const SettingsSchema schema =
        SettingsSchema::load_file(std::string(NOLT_RESOURCES) + "/" + QMK_SETTINGS_FILE);
    const auto defaults = simulator_defaults();
    ASSERT_EQ(defaults.size(), 22u);
    for (const auto &[qsid, sd] : defaults) {
        SCOPED_TRACE("qsid " + std::to_string(qsid));
        ASSERT_TRUE(schema.is_qsid_supported(qsid));
        for (const SettingField &f : schema.qsid_fields.at(qsid)) {
            EXPECT_EQ(f.width, sd.width) << f.title;
            if (f.type == "boolean") {
                EXPECT_LT(f.bit, 8 * sd.width) << f.title;
            } else {
                // The factory value is one the input can show.
                EXPECT_LE(f.min, static_cast<int64_t>(sd.value)) << f.title;
                EXPECT_GE(f.max, static_cast<int64_t>(sd.value)) << f.title;
            }
        }
    }
    // Nothing in the schema that the firmware family does not have.
    for (const auto &[qsid, fields] : schema.qsid_fields)
        EXPECT_TRUE(defaults.count(qsid)) << "qsid " << qsid;
}

TEST(SettingsSchemaFile, ValueEncodingFollowsTheQsidsWidth)
{
    const SettingsSchema schema =
        SettingsSchema::load_file(std::string(NOLT_RESOURCES) + "/" + QMK_SETTINGS_FILE);
    EXPECT_EQ(schema.qsid_serialize(7, 300), (Bytes{0x2C, 0x01}));
    EXPECT_EQ(schema.qsid_serialize(5, 7), (Bytes{0x07}));
    EXPECT_EQ(schema.qsid_deserialize(7, Bytes{0x00, 0x2C, 0x01, 0xAA}, 1), 300u);
    EXPECT_EQ(schema.qsid_deserialize(5, Bytes{0x00, 0x2C, 0x01}, 1), 0x2Cu);
    EXPECT_THROW(schema.qsid_serialize(5, 256), std::runtime_error);
}

TEST(SettingsSchemaFile, MistakesNameTheField)
{
    struct Case {
        const char *name;
        const char *fields;
        const char *message;
    };
    const Case cases[] = {
        {"unknown type", R"([{"qsid": 7, "type": "float", "title": "Tapping Term"}])",
         "tabs[0].fields[0] (qsid 7) \"Tapping Term\": unsupported field type: \"float\""},
        {"same bit twice", R"([{"qsid": 3, "type": "boolean", "bit": 1, "title": "A"},
                                {"qsid": 3, "type": "boolean", "bit": 1, "title": "B"}])",
         "tabs[0].fields[1] (qsid 3) \"B\": bit 1 of qsid 3 is already tabs[0].fields[0] (qsid 3) \"A\""},
        {"integer twice", R"([{"qsid": 7, "type": "integer", "width": 2, "min": 0, "max": 9, "title": "A"},
                               {"qsid": 7, "type": "integer", "width": 2, "min": 0, "max": 9, "title": "B"}])",
         "fields[1] (qsid 7) \"B\": qsid 7 already has its integer field"},
        {"boolean on an integer",
         R"([{"qsid": 7, "type": "integer", "width": 2, "min": 0, "max": 9, "title": "A"},
                                       {"qsid": 7, "type": "boolean", "title": "B"}])",
         "fields[1] (qsid 7) \"B\": qsid 7 is already an integer field"},
        {"widths disagree", R"([{"qsid": 3, "type": "boolean", "bit": 0, "title": "A"},
                                 {"qsid": 3, "type": "boolean", "bit": 9, "width": 2, "title": "B"}])",
         "fields[1] (qsid 3) \"B\": width 2 contradicts width 1"},
        {"width 0", R"([{"qsid": 7, "type": "integer", "width": 0, "min": 0, "max": 9, "title": "A"}])",
         "(qsid 7) \"A\": \"width\" is 0, outside 1 to 4"},
        {"width 5", R"([{"qsid": 3, "type": "boolean", "width": 5, "title": "A"}])",
         "(qsid 3) \"A\": \"width\" is 5, outside 1 to 4"},
        {"min above max",
         R"([{"qsid": 7, "type": "integer", "width": 2, "min": 10, "max": 9, "title": "A"}])",
         "(qsid 7) \"A\": \"min\" 10 is above \"max\" 9"},
        {"max beyond the width",
         R"([{"qsid": 5, "type": "integer", "width": 1, "min": 0, "max": 300, "title": "A"}])",
         "(qsid 5) \"A\": \"max\" is 300, outside 0 to 255"},
        {"bit beyond the width", R"([{"qsid": 3, "type": "boolean", "bit": 8, "title": "A"}])",
         "(qsid 3) \"A\": \"bit\" is 8, outside 0 to 7"},
        {"integer without width", R"([{"qsid": 7, "type": "integer", "min": 0, "max": 9, "title": "A"}])",
         "(qsid 7) \"A\": lacks \"width\""},
        {"no qsid", R"([{"type": "boolean", "title": "A"}])", "tabs[0].fields[0]: lacks \"qsid\""},
        {"qsid 0xFFFF", R"([{"qsid": 65535, "type": "boolean", "title": "A"}])",
         "\"qsid\" is 65535, outside 0 to 65534"},
        {"misspelt member", R"([{"qsid": 3, "type": "boolean", "bitt": 2, "title": "A"}])",
         "(qsid 3) \"A\": unknown member \"bitt\""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text = std::string(R"({"tabs": [{"name": "T", "fields": )") + c.fields + "}]}";
        try {
            SettingsSchema::parse(text, "qmk_settings.json");
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr("qmk_settings.json: "));
            EXPECT_THAT(e.what(), HasSubstr(c.message));
        }
    }
}

TEST(SettingsSchemaFile, UnreadableFilesAreNamed)
{
    EXPECT_THAT([] { SettingsSchema::load_file("/nonexistent/qmk_settings.json"); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    HasSubstr("cannot read the settings schema /nonexistent/qmk_settings.json")));
    EXPECT_THAT(
        [] { SettingsSchema::parse("{\"tabs\": [", "x/qmk_settings.json"); },
        ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("x/qmk_settings.json: not valid JSON")));
    EXPECT_THAT([] { SettingsSchema::parse(std::string(300, '[') + std::string(300, ']'), "s.json"); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("s.json: ")));
}

using SettingsSim = SimKeyboardTest;

TEST_F(SettingsSim, LoadQueriesPageByPageThenReadsEveryKnownQsid)
{
    Keyboard &k = open(Json::array({device()}));
    k.reload();
    EXPECT_EQ(k.supported_settings.size(), 22u);
    EXPECT_EQ(k.image().settings.size(), 22u);
    EXPECT_EQ(k.image().settings.at(7), 200u);
    EXPECT_EQ(k.image().settings.at(6), 5000u);
    // 22 qsids: two pages, the second ending with 0xFFFF; the second asks after 16.
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_QUERY, 0, 0}), 1u);
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_QUERY, 16, 0}), 1u);
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_GET}), 22u);
}

TEST_F(SettingsSim, TwoQsidsThenTheEndMarkerTakeOneQuery)
{
    Keyboard &k = open(Json::array({device(
        {{"settings", {{{"qsid", 7}, {"width", 2}, {"value", 300}}, {{"qsid", 5}, {"value", 3}}}}})}));
    k.reload();
    EXPECT_EQ(k.supported_settings, (std::set<uint16_t>{5, 7}));
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_QUERY}), 1u);
    EXPECT_EQ(k.image().settings, (std::map<uint16_t, uint32_t>{{5, 3}, {7, 300}}));
}

TEST_F(SettingsSim, OlderProtocolSendsNoSettingsCommand)
{
    Keyboard &k = open(Json::array({device({{"nolt_protocol", 3}})}));
    k.reload();
    EXPECT_TRUE(k.supported_settings.empty());
    EXPECT_TRUE(k.image().settings.empty());
    for (uint8_t cmd : {CMD_NOLT_QMK_SETTINGS_QUERY, CMD_NOLT_QMK_SETTINGS_GET})
        EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, cmd}), 0u);
}

TEST_F(SettingsSim, QsidsTheSchemaLacksAreNeitherReadNorKept)
{
    Keyboard &k = open(Json::array(
        {device({{"settings", {{{"qsid", 7}, {"width", 2}, {"value", 180}}, {{"qsid", 300}}}}})}));
    k.reload();
    EXPECT_EQ(k.supported_settings, (std::set<uint16_t>{7, 300}));
    EXPECT_EQ(k.image().settings, (std::map<uint16_t, uint32_t>{{7, 180}}));
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_GET, 0x2C, 0x01}), 0u);
}

TEST_F(SettingsSim, AFailedGetLeavesTheQsidOut)
{
    Keyboard &k = open(Json::array({device({{"faults", {{"settings_get_failures", {7, 21}}}}})}));
    k.reload();
    EXPECT_EQ(k.supported_settings.size(), 22u);
    EXPECT_EQ(k.image().settings.size(), 20u);
    EXPECT_FALSE(k.image().settings.count(7));
    EXPECT_FALSE(k.image().settings.count(21));
}

TEST_F(SettingsSim, MisbehavingQueriesStillEnd)
{
    for (const char *fault : {"shuffled", "repeated"}) {
        SCOPED_TRACE(fault);
        Keyboard &k = open(Json::array({device({{"faults", {{"settings_query", fault}}}})}));
        k.reload();
        std::set<uint16_t> all;
        for (uint16_t q = 1; q <= 22; ++q)
            all.insert(q);
        EXPECT_EQ(k.supported_settings, all);
        EXPECT_EQ(k.image().settings.size(), 22u);
        EXPECT_LE(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_QUERY}), 3u);
        handle->close();
        handle.reset();
    }
}

TEST_F(SettingsSim, AQueryThatNeverEndsIsGivenUpWithAWarning)
{
    std::vector<std::string> warnings;
    log::set_sink([&](log::Level l, const std::string &m) {
        if (l == log::Level::Warning)
            warnings.push_back(m);
    });
    Keyboard &k = open(Json::array({device({{"faults", {{"settings_query", "endless"}}}})}));
    k.reload();
    log::set_sink({});
    EXPECT_EQ(count({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_QUERY}),
              static_cast<size_t>(QMK_SETTINGS_MAX_QUERY_PAGES));
    // What the pages showed: the first sixteen, over and over.
    EXPECT_EQ(k.supported_settings.size(), 16u);
    EXPECT_EQ(k.image().settings.size(), 16u);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], HasSubstr("did not end its list of settings after 4095 pages"));
}

TEST_F(SettingsSim, SetSendsTheValueInItsWidthAndResetOneAttempt)
{
    Keyboard &k = load(Json::array({device()}));
    EXPECT_EQ(k.qmk_settings_set(7, 300), 0);
    EXPECT_EQ(k.image().settings.at(7), 300u);
    EXPECT_EQ(k.qmk_settings_set(8, 0x15), 0);
    EXPECT_THAT(requests(7), ElementsAre(Bytes{0xFE, 0x0B, 0x07, 0x00, 0x2C, 0x01, 0x00},
                                         Bytes{0xFE, 0x0B, 0x08, 0x00, 0x15, 0x00, 0x00}));
    EXPECT_EQ(attempts, (std::vector<int>{20, 20}));

    clear();
    k.qmk_settings_reset();
    // The reset goes out once, then the image reads the firmware's defaults back.
    const auto sent = requests(2);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], (Bytes{0xFE, 0x0C}));
    EXPECT_EQ(attempts.at(0), 1);
    for (size_t i = 1; i < sent.size(); ++i)
        EXPECT_TRUE(sent[i][1] == CMD_NOLT_QMK_SETTINGS_QUERY || sent[i][1] == CMD_NOLT_QMK_SETTINGS_GET);
    EXPECT_EQ(k.image().settings.at(7), 200u);
    EXPECT_EQ(k.image().settings.at(8), 0u);
    k.reload_settings();
    EXPECT_EQ(k.image().settings.at(7), 200u);
    EXPECT_EQ(k.image().settings.at(8), 0u);
}

TEST_F(SettingsSim, ASetThatNeverReachesTheKeyboardLeavesTheImageAsTheKeyboardIs)
{
    Keyboard &k = load(Json::array({device()}));
    sim->set_faults(0, {0, 0, 1000, -1}); // every write lost
    EXPECT_THROW(k.qmk_settings_set(7, 300), std::runtime_error);
    sim->set_faults(0, {});
    EXPECT_EQ(k.image().settings.at(7), 200u);
    k.reload_settings();
    EXPECT_EQ(k.image().settings.at(7), 200u);
}

TEST_F(SettingsSim, SavedFormRestoresKnownQsidsInFileOrder)
{
    Keyboard &k = load(Json::array({device()}));
    const Json saved = k.save_settings();
    EXPECT_EQ(saved.size(), 22u);
    EXPECT_EQ(saved.at("7"), 200);

    const Json file = Json::parse(R"({"22": 150, "999": 1, "7": 300})");
    k.restore_settings(file);
    EXPECT_THAT(requests(6),
                ElementsAre(Bytes{0xFE, 0x0B, 22, 0, 150, 0}, Bytes{0xFE, 0x0B, 7, 0, 0x2C, 0x01}));
    EXPECT_EQ(k.image().settings.at(22), 150u);

    // Unchanged values are sent all the same; a value too wide for its qsid is refused before sending.
    clear();
    k.restore_settings(Json::parse(R"({"7": 300})"));
    EXPECT_EQ(requests().size(), 1u);
    clear();
    EXPECT_THAT([&] { k.restore_settings(Json::parse(R"({"5": 256})")); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("does not fit")));
    EXPECT_THAT([&] { k.restore_settings(Json::parse(R"({"x7": 1})")); },
                ::testing::ThrowsMessage<std::runtime_error>(HasSubstr("\"x7\" is not a setting id")));
    EXPECT_TRUE(requests().empty());
}

} // namespace
