// The definition the keyboard serves, the scenario gallery and the corpus.
#include "sim_harness.h"

#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace nolt::sim::testing
{
namespace
{

namespace fs = std::filesystem;

Json read_json(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return Json::parse(ss.str());
}

TEST(Definition, BlockByBlockDownloadDecompressesToTheScenarioDefinition)
{
    struct Case {
        const char *container;
        Bytes magic;
    };
    for (const Case &c : {Case{"xz", {0xFD, '7', 'z', 'X', 'Z', 0x00}}, Case{"lzma_alone", {0x5D}}}) {
        SimKeyboard kb(Json{{"definition_container", c.container}});
        Bytes data = download_definition([&](Bytes m) { return kb.send(std::move(m)); });
        EXPECT_EQ(data, kb.firmware().compressed_definition()) << c.container;
        EXPECT_EQ(slice(data, 0, c.magic.size()), c.magic) << c.container;
        EXPECT_EQ(Json::parse(lzma_decompress(data)), small_definition()) << c.container;
    }
}

// A size that is not a multiple of 32: the last block carries the tail, then zeros.
TEST(Definition, LastBlockIsPaddedWithZeros)
{
    SimKeyboard kb;
    const Bytes &all = kb.firmware().compressed_definition();
    ASSERT_NE(all.size() % 32, 0u) << "pick a definition whose compressed size is not a multiple of 32";
    const uint32_t last = static_cast<uint32_t>(all.size() / 32);
    Bytes reply = kb.send({0xFE, 0x02, uint8_t(last), uint8_t(last >> 8), 0, 0});
    Bytes expected(all.begin() + last * 32, all.end());
    expected.resize(32, 0);
    EXPECT_EQ(reply, expected);
    const auto counts = kb.backend->command_counts(0);
    EXPECT_EQ(counts.at("CMD_NOLT_GET_DEFINITION"), 1u);
}

TEST(Definition, RawTextIsServedAsItIs)
{
    SimKeyboard kb(Json{{"definition_text", "{\"matrix\": not json"}});
    Bytes data = download_definition([&](Bytes m) { return kb.send(std::move(m)); });
    EXPECT_EQ(lzma_decompress(data), "{\"matrix\": not json");
}

TEST(Definition, ScenarioErrorsNameTheMember)
{
    struct Case {
        const char *overlay;
        const char *member;
    };
    for (const Case &c :
         {Case{R"({"definition": "no/such/file.json"})", "definition"},
          Case{R"({"definition": 5})", "definition"},
          Case{R"({"definition_container": "zip"})", "definition_container"},
          Case{R"({"layers": 300})", "layers"}, Case{R"({"keymap": [[["KC_A"]]]})", "keymap"},
          Case{R"({"unlock_keys": [[0]]})", "unlock_keys"},
          Case{R"({"settings": [{"qsid": 1, "width": 5}]})", "width"},
          Case{R"({"settings": [{"qsid": 1}, {"qsid": 1}]})", "settings"},
          Case{R"({"settings": [{"qsid": 0}]})", "qsid"},
          Case{R"({"tap_dance_count": 1, "tap_dance_entries": [[], []]})", "tap_dance_entries"},
          Case{R"({"macro_buffer_size": 2, "macro_buffer": "abc"})", "macro_buffer"},
          Case{R"({"lighting_state": {"rgb_mode": 70000}})", "rgb_mode"}}) {
        Json scenario = {{"devices", {keyboard_device(Json::parse(c.overlay))}}};
        try {
            SimBackend::from_json(scenario, NOLT_FIXTURES, "test.json");
            ADD_FAILURE() << c.overlay << " was accepted";
        } catch (const ScenarioError &e) {
            EXPECT_NE(std::string(e.what()).find(c.member), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("test.json: devices[0]."), std::string::npos) << e.what();
        }
    }
}

// The firmware and the program find the same encoders in a layout: the mark
// "e" in label slot 4 after the KLE reader has placed the legend lines by
// their alignment, and the index from slot 0.
TEST(Definition, FirmwareAndProgramAgreeOnTheEncoders)
{
    struct Case {
        const char *name;
        Json row; // one row of the layout, after the matrix keys
        int encoders;
    };
    const Case cases[] = {
        {"mark in slot 4", Json::array({"1,0\n\n\n\n\n\n\n\n\ne"}), 2},
        {"mark on another line", Json::array({"2,0\ne"}), 0},
        {"alignment 0 keeps slot 4", Json::array({{{"a", 0}}, "1,1\n\n\n\n\n\n\n\n\ne"}), 2},
        {"alignment 7 drops the line", Json::array({{{"a", 7}}, "3,0\n\n\n\n\n\n\n\n\ne"}), 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_keycodes();
        Json def = {{"matrix", {{"rows", 4}, {"cols", 2}}},
                    {"layouts", {{"keymap", Json::array({Json::array({"0,0", "0,1"}), c.row})}}}};
        SimKeyboard sim(Json{{"definition", def}});
        Keyboard program(sim.dev.get());
        try {
            program.reload();
        } catch (const std::exception &e) {
            ADD_FAILURE() << e.what();
            continue;
        }
        EXPECT_EQ(sim.firmware().config().encoder_count, c.encoders);
        EXPECT_EQ(program.encoder_count, c.encoders);
    }
    reset_keycodes();
}

// Every scenario of the gallery loads; every keyboard that serves a definition
// serves one that decompresses, parses, and matches the keyboard's own matrix.
TEST(Gallery, EveryScenarioLoadsAndServesItsDefinition)
{
    size_t scenarios = 0;
    for (const auto &entry : fs::directory_iterator(fs::path(NOLT_FIXTURES) / "scenarios")) {
        const Json file = read_json(entry.path());
        if (!file.contains("devices"))
            continue; // not a scenario (a definition stack)
        ++scenarios;
        auto backend = SimBackend::from_file(entry.path().string());
        for (size_t i = 0; i < backend->device_count(); ++i) {
            KeyboardFirmware *fw = nullptr;
            backend->with_firmware(i, [&](Firmware &f) { fw = dynamic_cast<KeyboardFirmware *>(&f); });
            if (!fw || fw->config().nolt_protocol < 0)
                continue;
            SCOPED_TRACE(entry.path().filename().string() + " device " + std::to_string(i));
            auto dev = backend->device();
            dev->open_path(backend->desc(i).path);
            Json def = Json::parse(lzma_decompress(download_definition([&](Bytes m) {
                m.resize(32, 0);
                m.insert(m.begin(), 0);
                dev->write(m);
                return dev->read(32, 0);
            })));
            EXPECT_EQ(def["matrix"]["rows"], fw->config().rows);
            EXPECT_EQ(def["matrix"]["cols"], fw->config().cols);
            EXPECT_GT(fw->config().rows * fw->config().cols, 0);
        }
    }
    EXPECT_GE(scenarios, 6u);
}

TEST(Gallery, KeyboardAndBootloaderShareTheUid)
{
    auto backend =
        SimBackend::from_file(std::string(NOLT_FIXTURES) + "/scenarios/keyboard_and_bootloader.json");
    auto present = backend->enumerate();
    ASSERT_EQ(present.size(), 2u);
    EXPECT_EQ(present[0].serial_number, "nolt:f64c2b3c");
    EXPECT_EQ(present[1].serial_number, "kasu:d4f8159c");

    auto kb = backend->device();
    kb->open_path(present[0].path);
    kb->write(Bytes{0, 0xFE, 0x00});
    Bytes id = kb->read(32, 0);
    auto boot = backend->device();
    boot->open_path(present[1].path);
    Bytes ask(65, 0);
    ask[1] = 'Q';
    ask[2] = 'Z';
    ask[3] = 0x01;
    boot->write(ask);
    EXPECT_EQ(boot->read(8, 0), slice(id, 4, 8));
}

// Discovery sees the gallery as it sees hardware: by serial marker, or for the
// VIA-only keyboard by its USB IDs in the definition stack.
TEST(Gallery, DiscoveryFindsTheScenarioDevices)
{
    struct Restore {
        ~Restore() { hidproxy::set_backend(nullptr); }
    } restore;
    const std::string dir = std::string(NOLT_FIXTURES) + "/scenarios/";

    hidproxy::set_backend(SimBackend::from_file(dir + "keyboard_and_bootloader.json"));
    auto both = find_nolt_devices(Json::object());
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0]->kind(), NoltDevice::Kind::Keyboard);
    EXPECT_EQ(both[1]->kind(), NoltDevice::Kind::Bootloader);

    hidproxy::set_backend(SimBackend::from_file(dir + "via_only.json"));
    EXPECT_TRUE(find_nolt_devices(Json::object()).empty());
    auto found = find_nolt_devices(read_json(dir + "via_stack.json"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->kind(), NoltDevice::Kind::Keyboard);
    EXPECT_EQ(found[0]->title(), "Lumo 65 Glow [VIA]");
}

TEST(Gallery, SixtyPercentKeyboardHasItsEncodersAndLayoutOptions)
{
    auto backend = SimBackend::from_file(std::string(NOLT_FIXTURES) + "/scenarios/sixty_knob.json");
    backend->with_firmware(0, [](Firmware &f) {
        auto &fw = dynamic_cast<KeyboardFirmware &>(f);
        EXPECT_EQ(fw.config().encoder_count, 2);
        EXPECT_EQ(fw.config().nolt_protocol, 6);
        EXPECT_EQ(fw.memory().layout_options, 3u);
        EXPECT_EQ(fw.memory().keymap[0], 0x29); // Escape at row 0, column 0
    });
}

// Every published definition survives compression, block-by-block serving and
// decompression unchanged.
TEST(Corpus, EveryDefinitionLoadsIntoTheSimulator)
{
    const fs::path root = fs::path(NOLT_CORPUS) / "via";
    if (!fs::is_directory(root))
        GTEST_SKIP() << "no corpus at " << root;
    size_t checked = 0;
    for (const auto &entry : fs::recursive_directory_iterator(root)) {
        if (entry.path().extension() != ".json")
            continue;
        SCOPED_TRACE(entry.path().string());
        Json device = {{"definition", entry.path().string()}, {"definition_preset", 0}};
        KeyboardFirmware fw(parse_keyboard_config(device, "/"));
        Bytes data = download_definition([&](Bytes m) { return *fw.handle(m); });
        ASSERT_EQ(data, fw.compressed_definition());
        ASSERT_EQ(Json::parse(lzma_decompress(data)), read_json(entry.path()));
        ++checked;
    }
    EXPECT_GT(checked, 1000u);
}

} // namespace
} // namespace nolt::sim::testing
