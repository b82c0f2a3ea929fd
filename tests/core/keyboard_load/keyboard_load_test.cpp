// Loading keyboards end to end against the simulated firmware.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/device/util.h"
#include "core/format.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"
#include "sim_fixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace nolt;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

namespace
{

Json read_json(const fs::path &p)
{
    std::ifstream in(p);
    return Json::parse(in);
}

class SimLoad : public test::SimFixture
{
  protected:
    void TearDown() override
    {
        set_keyboard_loader(nullptr);
        SimFixture::TearDown();
    }

    // One keyboard device; `device` members override the defaults.
    void start(Json device)
    {
        device["type"] = "keyboard";
        open_scenario({{"devices", Json::array({device})}}, std::string(NOLT_FIXTURES) + "/scenarios");
    }

    size_t requests(const Bytes &prefix) const { return sim->count_requests(0, prefix); }

    std::vector<int> sleeps;
    clock::ScopedSleeper sleeper{[this](int ms) { sleeps.push_back(ms); }};
};

TEST_F(SimLoad, KeymapOfFourLayersFiveByFifteenTakes22Exchanges)
{
    start({{"definition", "../defs/lumo60_knob.json"}, {"layers", 4}, {"layout_options", 3}});
    Keyboard kb(handle.get());
    kb.reload();

    EXPECT_EQ(requests({CMD_VIA_KEYMAP_GET_BUFFER}), 22u);
    EXPECT_EQ(kb.rows, 5);
    EXPECT_EQ(kb.cols, 15);
    EXPECT_EQ(kb.layers, 4);
    EXPECT_EQ(kb.image().layout_options, 3);
    EXPECT_EQ(kb.keyboard_id, 0u);
    // Every exchange of the load is one of the loading commands, each as often as it must be.
    const size_t blocks = requests({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_DEFINITION});
    const size_t encoders = requests({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_ENCODER});
    EXPECT_EQ(encoders, 4u * kb.encoderpos.size());
    // An empty macro buffer of 16 macros is read in one message: its first 28
    // bytes already end every macro.
    EXPECT_EQ(requests({CMD_VIA_MACRO_GET_COUNT}), 1u);
    EXPECT_EQ(requests({CMD_VIA_MACRO_GET_BUFFER_SIZE}), 1u);
    EXPECT_EQ(requests({CMD_VIA_MACRO_GET_BUFFER}), 1u);
    // The dynamic-entry counts, then eight entries of each of the four tables.
    const size_t entries = requests({CMD_VIA_NOLT_PREFIX, CMD_NOLT_DYNAMIC_ENTRY_OP});
    EXPECT_EQ(entries, 1u + 4 * 8);
    // NoltRGB: its info, three pages of the 44 supported effects, the mode;
    // settings: two pages of the 22 qsids, then one read each.
    const size_t lighting = 1 + 3 + 1, settings = 2 + 22;
    EXPECT_EQ(requests({CMD_VIA_LIGHTING_GET_VALUE}), lighting);
    EXPECT_EQ(requests({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_QUERY}) +
                  requests({CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_GET}),
              settings);
    EXPECT_EQ(sim->exchanges().size(),
              3 + blocks + 1 + 22 + encoders + 1 + 3 + lighting + settings + entries);
    EXPECT_EQ(kb.exchange_count, sim->exchanges().size());
    EXPECT_TRUE(sleeps.empty());
}

TEST_F(SimLoad, WritesReadBackAfterAReload)
{
    start({{"definition", "../defs/lumo60_knob.json"}, {"layout_options", 1}});
    Keyboard kb(handle.get());
    kb.reload();
    ASSERT_FALSE(kb.rowcol.empty());
    ASSERT_FALSE(kb.encoderpos.empty());
    const auto [row, col] = kb.rowcol.back();
    const int enc = kb.encoderpos.front();

    kb.set_key(2, row, col, "LSFT(KC_Z)");
    kb.set_encoder(3, enc, 1, "KC_MUTE");
    kb.set_layout_options(2);

    Keyboard again(handle.get());
    again.reload();
    EXPECT_EQ(again.image().layout.at({2, row, col}), "LSFT(KC_Z)");
    EXPECT_EQ(again.image().encoder_layout.at({3, enc, 1}), "KC_MUTE");
    EXPECT_EQ(again.image().layout_options, 2);
}

TEST_F(SimLoad, UnchangedWritesSendNothing)
{
    start({{"definition", "../defs/lumo60_knob.json"}, {"locked", false}});
    Keyboard kb(handle.get());
    kb.reload();
    sim->clear_exchanges();
    kb.apply(KeyEdit{0, 0, 1, kb.image().layout.at({0, 0, 1})});
    kb.apply(EncoderEdit{0, 0, 0, kb.image().encoder_layout.at({0, 0, 0})});
    kb.set_layout_options(static_cast<uint32_t>(kb.image().layout_options));
    EXPECT_TRUE(sim->exchanges().empty());
}

TEST_F(SimLoad, Protocol7IsRefusedAfterTheUidIsRead)
{
    start({{"definition", "../defs/demo40.json"}, {"nolt_protocol", 7}, {"uid", "0x0102030405060708"}});
    Keyboard kb(handle.get());
    EXPECT_THROW(kb.reload(), ProtocolError);
    EXPECT_EQ(kb.keyboard_id, 0x0102030405060708u);
    EXPECT_EQ(kb.nolt_protocol, 7);
    EXPECT_EQ(requests({CMD_VIA_GET_LAYER_COUNT}), 0u);
    EXPECT_EQ(requests({CMD_VIA_KEYMAP_GET_BUFFER}), 0u);
}

TEST_F(SimLoad, LzmaAloneContainerLoadsLikeXz)
{
    start({{"definition", "../defs/demo40.json"}, {"definition_container", "lzma_alone"}});
    Keyboard kb(handle.get());
    kb.reload();
    EXPECT_EQ(kb.rows, kb.definition["matrix"]["rows"].get<int>());
    EXPECT_FALSE(kb.keys.empty());
}

TEST_F(SimLoad, ViaOnlyKeyboardWithAHandedInDefinitionStillAsksForEncoders)
{
    const Json def = read_json(fs::path(NOLT_FIXTURES) / "defs/lumo60_knob.json");
    start({{"definition", "../defs/lumo60_knob.json"}, {"nolt_protocol", -1}});
    Keyboard kb(handle.get());
    kb.reload(&def);
    EXPECT_TRUE(kb.sideload);
    EXPECT_EQ(kb.nolt_protocol, -1);
    EXPECT_FALSE(kb.keyboard_id.has_value());
    EXPECT_EQ(requests({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_KEYBOARD_ID}), 0u);
    EXPECT_EQ(requests({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_ENCODER}), 4u * kb.encoderpos.size());
    EXPECT_GT(kb.encoderpos.size(), 0u);
}

TEST_F(SimLoad, WronglyTypedUpdaterFlagNamesTheMemberAndKeepsTheDefinition)
{
    Json def = read_json(fs::path(NOLT_FIXTURES) / "defs/demo40.json");
    start({{"definition", "../defs/demo40.json"}, {"nolt_protocol", -1}});
    Keyboard kb(handle.get());
    kb.reload(&def);
    const Json before = kb.definition;
    const bool kasu = kb.kasu;
    for (const Json &value : {Json("yes"), Json(1), Json::object()}) {
        SCOPED_TRACE(value.dump());
        def["nolt"] = {{"kasu", value}};
        try {
            kb.reload(&def);
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(std::string(e.what()),
                      "the keyboard definition's \"nolt\".\"kasu\" must be true or false, not " +
                          value.dump());
        }
        EXPECT_EQ(kb.definition, before);
        EXPECT_EQ(kb.kasu, kasu);
    }
    def["nolt"] = {{"kasu", !kasu}};
    kb.reload(&def);
    EXPECT_EQ(kb.kasu, !kasu);
}

// What one load may send is bounded before the first keymap read: 255 layers
// of 256 encoders would take 65,280 encoder reads alone.
TEST_F(SimLoad, KeymapReadsBeyondTheLoadBudgetAreRefusedBeforeSending)
{
    struct Case {
        int layers;
        int encoders;
        int rows, cols;
        const char *message; // empty: loads
    };
    const Case cases[] = {
        {255, 256, 1, 1,
         "reading the keymap of 255 layers of 1 x 1 keys and 256 encoders would take 65299 requests, more "
         "than "
         "the 4096 one load may send"},
        {255, 0, 16, 32,
         "reading the keymap of 255 layers of 16 x 32 keys and 0 encoders would take 9326 requests, more "
         "than "
         "the 4096 one load may send"},
        {32, 4, 6, 21, ""}, // a large real keyboard: 288 buffer reads and 128 encoder reads
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        Json row = Json::array({"0,0"});
        for (int e = 0; e < c.encoders; ++e) {
            row.push_back(format("{},0\n\n\n\n\n\n\n\n\ne", e));
            row.push_back(format("{},1\n\n\n\n\n\n\n\n\ne", e));
        }
        const Json def = {{"name", "Budget"},
                          {"matrix", {{"rows", c.rows}, {"cols", c.cols}}},
                          {"layouts", {{"keymap", Json::array({row})}}}};
        start({{"definition", def}, {"layers", c.layers}, {"nolt_protocol", -1}});
        Keyboard kb(handle.get());
        if (*c.message) {
            try {
                kb.reload(&def);
                ADD_FAILURE() << "loaded";
            } catch (const std::runtime_error &e) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
            EXPECT_EQ(requests({CMD_VIA_KEYMAP_GET_BUFFER}), 0u);
            EXPECT_EQ(requests({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_ENCODER}), 0u);
        } else {
            kb.reload(&def);
            EXPECT_EQ(requests({CMD_VIA_KEYMAP_GET_BUFFER}), 288u);
            EXPECT_EQ(requests({CMD_VIA_NOLT_PREFIX, CMD_NOLT_GET_ENCODER}), 128u);
        }
        handle->close();
        handle.reset();
    }
}

TEST_F(SimLoad, CorruptOrMissizedDefinitionFailsWithTheDecoderError)
{
    for (const char *fault : {"corrupt_definition", "definition_size_delta"}) {
        SCOPED_TRACE(fault);
        Json dev = {{"definition", "../defs/demo40.json"}, {"faults", Json::object()}};
        if (std::string(fault) == "corrupt_definition")
            dev["faults"][fault] = true;
        else
            dev["faults"][fault] = -20;
        start(dev);
        Keyboard kb(handle.get());
        try {
            kb.reload();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr("definition does not decompress"));
        }
        handle->close();
    }
}

struct FaultCase {
    const char *name;
    sim::Faults faults;
    size_t sleeps; // 500 ms waits before the load goes on or gives up
    bool loads;
};

class TransportFaults : public SimLoad, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(TransportFaults, GiveTheTransportErrorOrRecoverWithoutRealWaits)
{
    start({{"definition", "../defs/demo40.json"}});
    sim->set_faults(0, GetParam().faults);
    Keyboard kb(handle.get());
    if (GetParam().loads) {
        EXPECT_NO_THROW(kb.reload());
        EXPECT_EQ(kb.image().layout.size(), kb.rowcol.size() * static_cast<size_t>(kb.layers));
    } else {
        try {
            kb.reload();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_STREQ(e.what(), "failed to communicate with the device");
        }
    }
    EXPECT_EQ(sleeps.size(), GetParam().sleeps);
    for (int ms : sleeps)
        EXPECT_EQ(ms, 500);
}

INSTANTIATE_TEST_SUITE_P(Load, TransportFaults,
                         ::testing::Values(FaultCase{"three_dropped_replies", {0, 3, 0, -1}, 3, true},
                                           FaultCase{"two_short_writes", {0, 0, 2, -1}, 2, true},
                                           FaultCase{"twenty_dropped_replies", {0, 20, 0, -1}, 19, false},
                                           FaultCase{"vanishes_mid_load", {0, 0, 0, 6}, 0, false}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(SimLoad, OpeningThroughTheDeviceListLoadsTheKeyboard)
{
    start({{"definition", "../defs/lumo60_knob.json"}});
    handle->close();
    handle.reset();
    install_protocol();
    DeviceList devices = find_nolt_devices(Json::object(), -1, -1, true);
    ASSERT_EQ(devices.size(), 1u);
    auto &kbd = static_cast<NoltKeyboard &>(*devices[0]);
    kbd.open();
    ASSERT_TRUE(kbd.keyboard);
    EXPECT_EQ(kbd.keyboard->rows, 5);
    EXPECT_FALSE(kbd.keyboard->image().layout.empty());
    kbd.close();
}

TEST_F(SimLoad, KeyboardThatFailsItsProtocolCheckStaysAttachedAsFarAsLoaded)
{
    start({{"definition", "../defs/demo40.json"}, {"nolt_protocol", 7}, {"uid", "0xD4A36200603E3007"}});
    handle->close();
    handle.reset();
    install_protocol();
    DeviceList devices = find_nolt_devices(Json::object(), -1, -1, true);
    ASSERT_EQ(devices.size(), 1u);
    auto &kbd = static_cast<NoltKeyboard &>(*devices[0]);
    EXPECT_THROW(kbd.open(), ProtocolError);
    ASSERT_TRUE(kbd.keyboard);
    EXPECT_EQ(kbd.keyboard->keyboard_id, 0xD4A36200603E3007u);
    EXPECT_TRUE(is_example_uid(*kbd.keyboard->keyboard_id));
    kbd.close();
}

// The annotation rules written out once more, plainly, for the corpus check.
std::optional<std::pair<int, int>> pair_of(const std::string &s)
{
    int a = 0, b = 0;
    char tail = 0;
    if (std::sscanf(s.c_str(), " %d , %d %c", &a, &b, &tail) == 2)
        return std::make_pair(a, b);
    return std::nullopt;
}

// Every published definition, served compressed by a protocol-6 keyboard,
// loads end to end; the ones whose keys lie outside their matrix fail with
// the malformed-definition message.
TEST_F(SimLoad, EveryCorpusDefinitionLoadsThroughTheSimulator)
{
    const fs::path root = fs::path(NOLT_CORPUS) / "via";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no corpus at " << root;
    std::vector<fs::path> files;
    for (const auto &e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file() && e.path().extension() == ".json")
            files.push_back(e.path());
    std::sort(files.begin(), files.end());

    size_t loaded = 0;
    std::vector<std::string> malformed;
    for (const fs::path &file : files) {
        const std::string rel = fs::relative(file, root).generic_string();
        if (rel.rfind("owlab/spring/", 0) == 0)
            continue; // the KLE reader rejects it
        SCOPED_TRACE(rel);
        const Json def = read_json(file);
        start({{"definition", def}, {"nolt_protocol", 6}, {"layers", 2}, {"definition_preset", 1}});
        Keyboard kb(handle.get());
        try {
            kb.reload();
        } catch (const std::runtime_error &e) {
            EXPECT_THAT(e.what(), HasSubstr("malformed nolt.json, key references"));
            malformed.push_back(rel);
            handle->close();
            continue;
        }
        handle->close();
        ++loaded;

        const kle::Keyboard parsed = kle::Serial::deserialize(def["layouts"]["keymap"]);
        size_t k = 0, e = 0;
        for (const kle::Key &key : parsed.keys) {
            const auto pos = pair_of(key.label(0));
            if (key.label(4) == "e") {
                ASSERT_LT(e, kb.encoders.size());
                const kle::Key &got = kb.encoders[e++];
                EXPECT_EQ(got.encoder_idx, pos->first);
                EXPECT_EQ(got.encoder_dir, pos->second);
                EXPECT_EQ(got.x, key.x);
                EXPECT_EQ(got.y, key.y);
            } else if (key.decal || pos) {
                ASSERT_LT(k, kb.keys.size());
                const kle::Key &got = kb.keys[k++];
                EXPECT_EQ(got.row, pos ? pos->first : 0);
                EXPECT_EQ(got.col, pos ? pos->second : 0);
                EXPECT_EQ(got.x, key.x);
                EXPECT_EQ(got.y, key.y);
                EXPECT_EQ(got.width, key.width);
                EXPECT_EQ(got.rotation_angle, key.rotation_angle);
                EXPECT_EQ(got.layout_index, pair_of(key.label(8)) ? pair_of(key.label(8))->first : -1);
                ASSERT_TRUE(kb.image().layout.count({1, *got.row, *got.col}));
            }
        }
        EXPECT_EQ(k, kb.keys.size());
        EXPECT_EQ(e, kb.encoders.size());
    }
    std::string list;
    for (const auto &m : malformed)
        list += "\n  " + m;
    std::cout << "[ corpus   ] " << loaded << " loaded, " << malformed.size()
              << " with keys outside their matrix:" << list << "\n";
    EXPECT_GT(loaded, 1400u);
}

} // namespace
