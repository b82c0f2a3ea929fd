// Scenario files are read strictly: a misspelt member, a member in the wrong
// place or a number that does not fit is an error naming it, never ignored or
// wrapped around.
#include "sim_harness.h"

#include <cstdio>
#include <fstream>
#include <unistd.h>

namespace nolt::sim::testing
{
namespace
{

std::string scenario_error(const std::string &text)
{
    try {
        SimBackend::from_json(Json::parse(text), NOLT_FIXTURES, "test.json");
    } catch (const ScenarioError &e) {
        return e.what();
    }
    return "(accepted)";
}

TEST(Scenario, BadMembersAreErrorsNamingPathValueAndRange)
{
    struct Case {
        const char *scenario;
        const char *message; // after "scenario test.json: "
    };
    const Case cases[] = {
        // Numbers that used to wrap around or pass unchecked.
        {R"({"devices": [{"vendor_id": 70000}]})",
         "devices[0].vendor_id is 70000, out of range (0 to 65535)"},
        {R"({"devices": [{"product_id": -1}]})", "devices[0].product_id is -1, out of range (0 to 65535)"},
        {R"({"devices": [{"usage_page": "0x1FF60"}]})",
         "devices[0].usage_page is \"0x1FF60\", out of range (0 to 65535)"},
        {R"({"devices": [{"faults": {"vanish_after": 4294967296}}]})",
         "devices[0].faults.vanish_after is 4294967296, out of range (-1 to 2147483647)"},
        {R"({"devices": [{"uid": "-1"}]})",
         "devices[0].uid is \"-1\", out of range (0 to 18446744073709551615)"},
        {R"({"devices": [{"uid": "0x1FFFFFFFFFFFFFFFF"}]})",
         "devices[0].uid is \"0x1FFFFFFFFFFFFFFFF\", out of range (0 to 18446744073709551615)"},
        {R"({"devices": [{"layers": 1e30}]})", "devices[0].layers is 1e+30, out of range (0 to 255)"},
        {R"({"devices": [{"layers": 2.5}]})",
         "devices[0].layers must be a whole number from 0 to 255, not 2.5"},
        {R"({"devices": [{"layers": [4]}]})",
         "devices[0].layers must be a whole number from 0 to 255, not [4]"},
        {R"({"devices": [{"keymap": [[[1, 2, 70000]]]}]})",
         "devices[0].keymap[0][0][2] is 70000, out of range (0 to 65535)"},
        {R"({"devices": [{"encoders": [[[1, -2]]]}]})",
         "devices[0].encoders[0][0][1] is -2, out of range (0 to 65535)"},
        {R"({"devices": [{"macro_buffer": [1, 256]}]})",
         "devices[0].macro_buffer[1] is 256, out of range (0 to 255)"},
        {R"({"devices": [{"unlock_keys": [[0, 256]]}]})",
         "devices[0].unlock_keys[0][1] is 256, out of range (0 to 255)"},
        {R"({"devices": [{"combo_entries": [[1, 2, 3, 4, 65536]]}]})",
         "devices[0].combo_entries[0][4] is 65536, out of range (0 to 65535)"},
        {R"({"devices": [{"layout_options_size": 1, "layout_options": 256}]})",
         "devices[0].layout_options is 256, out of range (0 to 255)"},
        {R"({"devices": [{"layout_options_size": 5}]})",
         "devices[0].layout_options_size is 5, out of range (1 to 4)"},
        {R"({"devices": [{"backlight_levels": 0}]})",
         "devices[0].backlight_levels is 0, out of range (1 to 31)"},
        {R"({"devices": [{"type": "bootloader", "version": 256}]})",
         "devices[0].version is 256, out of range (0 to 255)"},
        // Misspelt members, and members in the wrong place.
        {R"({"devices": [{"layres": 4}]})", "unknown member devices[0].layres"},
        {R"({"devices": [], "device": []})", "unknown member device"},
        {R"({"devices": [{"drop_replies": 2}]})",
         "unknown member devices[0].drop_replies (it belongs in a device's \"faults\")"},
        {R"({"devices": [{"faults": {"drop_replys": 1}}]})", "unknown member devices[0].faults.drop_replys"},
        {R"({"devices": [{"type": "bootloader", "layers": 4}]})", "unknown member devices[0].layers"},
        {R"({"devices": [{"type": "bootloader", "faults": {"corrupt_definition": true}}]})",
         "unknown member devices[0].faults.corrupt_definition (it belongs in a keyboard's \"faults\")"},
        {R"({"devices": [{"settings": [{"qsid": 1, "valeu": 3}]}]})",
         "unknown member devices[0].settings[0].valeu"},
        {R"({"devices": [{"lighting_state": {"rgb_mdoe": 3}}]})",
         "unknown member devices[0].lighting_state.rgb_mdoe"},
        {R"({"devices": [{"matrix_script": [{"pressed": [[0, 0]], "pols": 3}]}]})",
         "unknown member devices[0].matrix_script[0].pols"},
        {R"({"devices": [{"faults": {"entry_status": [{"table": "combo", "idx": 1}]}}]})",
         "unknown member devices[0].faults.entry_status[0].idx"},
        {R"({"devices": [{}, {"timeline": []}]})",
         "unknown member devices[1].timeline (it belongs at the top of the scenario)"},
        // A name that would break the message's line is quoted.
        {R"({"devices": [{"bad\nname": 1}]})", "unknown member devices[0][\"bad\\nname\"]"},
        // Wrong shapes.
        {R"([])", "the scenario must be an object, not []"},
        {R"({"devices": {}})", "devices must be an array, not {}"},
        {R"({"devices": [7]})", "devices[0] must be an object, not 7"},
        {R"({"devices": [{"type": "keybaord"}]})",
         "devices[0].type is \"keybaord\", not \"keyboard\" or \"bootloader\""},
        {R"({"devices": [{"faults": []}]})", "devices[0].faults must be an object, not []"},
    };
    for (const Case &c : cases) {
        const std::string error = scenario_error(c.scenario);
        EXPECT_EQ(error, std::string("scenario test.json: ") + c.message) << c.scenario;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}

TEST(Scenario, WholeNumbersMayBeWrittenAsText)
{
    struct Case {
        Json value;
        uint64_t uid;
    };
    const Case cases[] = {
        {"0x1122334455667788", 0x1122334455667788ULL},
        {"0XFFFFFFFFFFFFFFFF", ~0ULL},
        {"18446744073709551615", ~0ULL},
        {"010", 10}, // decimal, not octal
        {Json(42), 42},
        {Json(0xFFFFFFFFFFFFFFFFULL), ~0ULL},
    };
    for (const Case &c : cases) {
        SimKeyboard kb(Json{{"uid", c.value}});
        EXPECT_EQ(kb.firmware().config().uid, c.uid) << c.value.dump();
    }
    for (const char *bad : {"", "0x", "12abc", " 12", "1.5", "--1"})
        EXPECT_NE(
            scenario_error(Json{{"devices", {{{"layers", bad}}}}}.dump()).find("must be a whole number"),
            std::string::npos)
            << bad;
}

TEST(Scenario, BootloaderAnswersItsVersionAndUid)
{
    Json scenario = {{"devices", {{{"type", "bootloader"}, {"uid", "0x0102030405060708"}, {"version", 2}}}}};
    auto sim = SimBackend::from_json(scenario, ".");
    auto h = sim->device();
    h->open_path(sim->desc(0).path);
    auto ask = [&](uint8_t command) {
        Bytes msg(65, 0);
        msg[1] = 'Q';
        msg[2] = 'Z';
        msg[3] = command;
        h->write(msg);
        return h->read(8, 0);
    };
    EXPECT_EQ(ask(0x00), (Bytes{2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(ask(0x01), (Bytes{8, 7, 6, 5, 4, 3, 2, 1}));
}

// Files nested deeper than the parser's limit are refused before parsing:
// the scenario, a definition file it names and the keyboard's state file.
TEST(Scenario, DeeplyNestedFilesAreRefusedWithoutCrashing)
{
    char tmpl[] = "/tmp/nolt-scenario-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    std::ofstream(dir + "/deep.json") << deep;
    std::ofstream(dir + "/state.json") << "{\"keymap\": " << deep << "}";
    std::ofstream(dir + "/uses-deep-definition.json") << R"({"devices": [{"definition": "deep.json"}]})";
    std::ofstream(dir + "/uses-deep-state.json") << R"({"devices": [{"state_file": "state.json"}]})";
    for (const char *file : {"deep.json", "uses-deep-definition.json", "uses-deep-state.json"}) {
        try {
            SimBackend::from_file(dir + "/" + file);
            ADD_FAILURE() << file << " was accepted";
        } catch (const ScenarioError &e) {
            EXPECT_NE(std::string(e.what()).find("nested deeper than 256 levels"), std::string::npos)
                << e.what();
        }
    }
    for (const char *file : {"deep.json", "state.json", "uses-deep-definition.json", "uses-deep-state.json"})
        std::remove((dir + "/" + file).c_str());
    rmdir(dir.c_str());
}

// Files a scenario names are read only when they are regular files of a
// bounded size: a device such as /dev/zero would be read without end.
TEST(Scenario, NamedFilesMustBeRegularAndBounded)
{
    char tmpl[] = "/tmp/nolt-scenario-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    {
        std::ofstream big(dir + "/big.json");
        big << "\"" << std::string(SIM_FILE_MAX_BYTES, 'x') << "\"";
    }
    struct Case {
        Json device;
        const char *message;
    };
    const Case cases[] = {
        {{{"definition", "/dev/zero"}}, "is not a regular file"},
        {{{"state_file", "/dev/zero"}}, "state file /dev/zero: is not a regular file"},
        {{{"type", "bootloader"}, {"state_file", "/dev/zero"}}, "state file /dev/zero: is not a regular file"},
        {{{"definition", dir}}, "is a folder, not a file"},
        {{{"definition", "big.json"}}, "is 16777218 bytes, more than the 16777216 a file here may hold"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.device.dump());
        std::ofstream(dir + "/scenario.json") << Json{{"devices", Json::array({c.device})}}.dump();
        try {
            auto backend = SimBackend::from_file(dir + "/scenario.json");
            for (const auto &d : backend->enumerate())
                backend->device()->open_path(d.path);
            ADD_FAILURE() << "accepted";
        } catch (const std::exception &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    for (const char *file : {"big.json", "scenario.json"})
        std::remove((dir + "/" + file).c_str());
    rmdir(dir.c_str());
}

} // namespace
} // namespace nolt::sim::testing
