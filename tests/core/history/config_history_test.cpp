// The configuration history against a simulated keyboard, each test in a data
// folder of its own: snapshots kept and not repeated, a restore that keeps what
// it replaces and brings the keyboard back byte for byte, the retention rules
// with ids that stay, and a folder that cannot be written.
#include "core/device/util.h"
#include "core/format.h"
#include "core/protocol/config_history.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_backup.h"
#include "core/sim/sim_backend.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>

using namespace nolt;
namespace fs = std::filesystem;

namespace
{

constexpr int64_t DAY = 86400000, HOUR = 3600000;

std::string read_file(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A fresh XDG data home for each test; times of day are read in UTC.
class HistoryTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/nolt-history-XXXXXX";
        home = ::mkdtemp(tmpl);
        ::setenv("XDG_DATA_HOME", home.c_str(), 1);
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    void TearDown() override
    {
        ::unsetenv("XDG_DATA_HOME");
        fs::remove_all(home);
    }
    int64_t clock_ms = 1'700'000'000'000;
    ConfigHistory history(HistoryRetention r = {})
    {
        return ConfigHistory(
            ConfigHistory::default_folder(), {}, [this] { return clock_ms; }, r);
    }
    std::string home;
};

// A 2 x 4 keyboard of 2 layers with underglow, loaded from the simulator.
struct Loaded {
    explicit Loaded(const std::string &uid = "0x1122334455667788")
    {
        Json device = Json::parse(R"({"type": "keyboard", "layers": 2, "locked": false, "settings": [],
            "macro_count": 2, "macro_buffer_size": 64, "serial_number": "nolt:aa",
            "definition": {"name": "Pad", "lighting": "qmk_rgblight", "matrix": {"rows": 2, "cols": 4},
              "layouts": {"keymap": [["0,0", "0,1", "0,2", "0,3"], ["1,0", "1,1", "1,2", "1,3"]]}}})");
        device["uid"] = uid;
        const Json s = {{"devices", Json::array({device})}};
        backend = sim::SimBackend::from_json(s, ".");
        desc = backend->desc(0);
        handle = backend->device();
        handle->open_path(desc.path);
        kb = std::make_unique<Keyboard>(handle.get());
        kb->reload();
    }
    ~Loaded() { handle->close(); }
    // The keyboard read afresh: what it holds, not the image of the first load.
    std::string reread()
    {
        auto h = backend->device();
        h->open_path(desc.path);
        Keyboard again(h.get());
        again.reload();
        std::string out = snapshot_text(again);
        h->close();
        return out;
    }
    std::shared_ptr<sim::SimBackend> backend;
    std::unique_ptr<HidDevice> handle;
    std::unique_ptr<Keyboard> kb;
    DeviceDesc desc;
};

TEST_F(HistoryTest, LoadIsKeptOwnerOnlyOnceUntilSomethingChanges)
{
    Loaded l;
    ConfigHistory h = history();
    const auto first = h.record(*l.kb, l.desc);
    ASSERT_TRUE(first);
    EXPECT_EQ(read_file(first->file), snapshot_text(*l.kb));
    EXPECT_EQ(fs::path(first->file).parent_path().parent_path(), fs::path(home) / "Nolt/history");
    struct stat st {
    };
    ASSERT_EQ(::stat(first->file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(fs::path(first->file).parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    const Json doc = Json::parse(read_file(first->file));
    EXPECT_EQ(doc["lighting"]["underglow"]["brightness"], 128);

    clock_ms += 1000;
    EXPECT_FALSE(h.record(*l.kb, l.desc)) << "an identical load adds no snapshot";
    EXPECT_EQ(h.list().size(), 1u);

    l.kb->set_key(0, 0, 0, "KC_B");
    clock_ms += 1000;
    const auto second = h.record(*l.kb, l.desc);
    ASSERT_TRUE(second);
    l.kb->apply(LightingEdit{LightingValue::UnderglowEffect, 3});
    clock_ms += 1000;
    ASSERT_TRUE(h.record(*l.kb, l.desc)) << "a lighting change alone is a new configuration";
    const auto list = h.list(first->keyboard);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].id, second->id);
    EXPECT_EQ(list[2].id, first->id);
    EXPECT_EQ(list[2].uid, 0x1122334455667788u);
    EXPECT_EQ(list[2].name, "Pad");
    EXPECT_EQ(list[2].to_json()["time"], "2023-11-14T22:13:20.000Z");
}

TEST_F(HistoryTest, RestoreKeepsWhatItReplacesAndBringsTheKeyboardBackByteForByte)
{
    Loaded l;
    ConfigHistory h = history();
    const std::string before = l.reread();
    const std::string layout_before = l.kb->save_layout();
    const auto kept = h.record(*l.kb, l.desc);
    ASSERT_TRUE(kept);

    // Overwritten: keys, a macro and the lighting.
    Json other = Json::parse(layout_before);
    other["layout"][0][0][1] = "KC_Z";
    other["layout"][1][1][3] = "KC_ESC";
    other["macro"][0] = Json::array({Json::array({"text", "secret"})});
    l.kb->restore_layout(other.dump());
    l.kb->apply(LightingEdit{LightingValue::UnderglowColor, 10, 20, 30});
    const std::string overwritten = snapshot_text(*l.kb);
    ASSERT_NE(l.reread(), before);

    clock_ms += 1000;
    const HistoryRestoreReport dry = h.restore(*l.kb, l.desc, kept->id, true);
    EXPECT_EQ(dry.layout.keys, 2u);
    EXPECT_TRUE(dry.layout.macros);
    EXPECT_EQ(dry.lighting, 1u);
    EXPECT_EQ(h.list().size(), 1u) << "a dry run keeps nothing and writes nothing";
    EXPECT_EQ(snapshot_text(*l.kb), overwritten);

    const HistoryRestoreReport done = h.restore(*l.kb, l.desc, kept->id, false);
    EXPECT_EQ(done.layout.keys, 2u);
    EXPECT_EQ(done.lighting, 1u);
    EXPECT_EQ(l.reread(), before) << "the keyboard holds what it held when the snapshot was taken";
    const auto list = h.list(kept->keyboard);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(read_file(list[0].file), overwritten) << "the configuration the restore replaced is kept";

    const std::string exported = home + "/out.nlt";
    h.export_to(kept->id, exported);
    EXPECT_EQ(read_file(exported), layout_before) << "exported as the layout file it was saved as";
}

TEST_F(HistoryTest, KeyboardsAreKnownByUidElseByUsbIdsSerialAndDefinition)
{
    Keyboard a(nullptr), b(nullptr);
    a.definition = b.definition = {{"name", "Pad"}};
    DeviceDesc da, db;
    da.vendor_id = db.vendor_id = 0x5641;
    da.serial_number = "nolt:aa";
    db.serial_number = "nolt:bb";
    a.keyboard_id = b.keyboard_id = 0x1122334455667789u;
    EXPECT_EQ(keyboard_identity(a, da).key, keyboard_identity(b, db).key) << "one UID, one keyboard";

    struct Case {
        const char *what;
        std::optional<uint64_t> uid;
        const char *serial;
        Json definition;
        bool same;
    };
    const Case cases[] = {
        {"no UID, same USB ids and definition", std::nullopt, "nolt:aa", {{"name", "Pad"}}, true},
        {"no UID, another serial", std::nullopt, "nolt:bb", {{"name", "Pad"}}, false},
        {"no UID, another definition", std::nullopt, "nolt:aa", {{"name", "Pad 2"}}, false},
        {"an example UID counts as none", EXAMPLE_KEYBOARDS[0], "nolt:aa", {{"name", "Pad"}}, true},
    };
    Keyboard base(nullptr);
    base.definition = {{"name", "Pad"}};
    const std::string base_key = keyboard_identity(base, da).key;
    for (const Case &c : cases) {
        Keyboard k(nullptr);
        k.keyboard_id = c.uid;
        k.definition = c.definition;
        DeviceDesc d = da;
        d.serial_number = c.serial;
        const KeyboardIdentity id = keyboard_identity(k, d);
        EXPECT_EQ(id.key == base_key, c.same) << c.what;
        EXPECT_THAT(id.key, ::testing::MatchesRegex("[0-9a-f]{16}")) << c.what;
    }
}

TEST_F(HistoryTest, RetentionKeepsTheNewestAndTheLastOfEachDayWithStableIds)
{
    ConfigHistory h = history({50, 30, 100u << 20});
    KeyboardIdentity id;
    id.key = "00112233aabbccdd";
    const int64_t noon = 1'700'000'000'000 / DAY * DAY + 12 * HOUR;
    const int64_t now = noon + 3 * HOUR;
    // Three snapshots a day at 12:00, 13:00 and 14:00 for the 35 days before today.
    std::map<std::string, int64_t> taken;
    for (int day = 35; day >= 1; --day)
        for (int hour = 0; hour < 3; ++hour) {
            clock_ms = noon - day * DAY + hour * HOUR;
            const auto e = h.record(id, format("{{\"n\": {}}}", day * 3 + hour));
            ASSERT_TRUE(e);
            taken[e->id] = clock_ms;
        }
    clock_ms = now;
    h.prune();
    const auto list = h.list(id.key);
    // Days 1 to 16 and two of day 17 are the newest 50; days 18 to 29 keep their last; day 30 is past.
    EXPECT_EQ(list.size(), 50u + 12u);
    std::set<int64_t> kept;
    for (const auto &e : list) {
        ASSERT_TRUE(taken.count(e.id)) << e.id << ": an id that was never given out";
        EXPECT_EQ(taken[e.id], e.time_ms);
        kept.insert(e.time_ms);
    }
    EXPECT_TRUE(kept.count(noon - 1 * DAY));
    EXPECT_TRUE(kept.count(noon - 16 * DAY + 0 * HOUR));
    EXPECT_TRUE(kept.count(noon - 25 * DAY + 2 * HOUR));
    EXPECT_FALSE(kept.count(noon - 25 * DAY + 1 * HOUR));
    EXPECT_FALSE(kept.count(noon - 31 * DAY + 2 * HOUR));
    EXPECT_EQ(h.read(list.back().id), format("{{\"n\": {}}}", 29 * 3 + 2));
}

TEST_F(HistoryTest, BeyondTheSizeCapTheOldestGoFirstButEachKeyboardKeepsItsNewest)
{
    ConfigHistory h = history({50, 30, 5000});
    KeyboardIdentity a, b;
    a.key = "aaaaaaaaaaaaaaaa";
    b.key = "bbbbbbbbbbbbbbbb";
    const std::string kb1000(990, 'x');
    std::vector<std::string> ids;
    for (int i = 0; i < 4; ++i) {
        clock_ms += 1000;
        ids.push_back(h.record(a, format("{{\"a{}\": \"{}\"}}", i, kb1000))->id);
    }
    clock_ms += 1000;
    const auto only_b = h.record(b, format("{{\"b\": \"{}\"}}", std::string(2990, 'y')));
    const auto all = h.list();
    uint64_t total = 0;
    std::set<std::string> left;
    for (const auto &e : all) {
        total += e.bytes;
        left.insert(e.id);
    }
    EXPECT_LE(total, 5000u);
    EXPECT_TRUE(left.count(only_b->id));
    EXPECT_TRUE(left.count(ids[3]));
    EXPECT_FALSE(left.count(ids[0])) << "the oldest goes first";
    EXPECT_FALSE(left.count(ids[1]));
    EXPECT_TRUE(left.count(ids[2]));
}

TEST_F(HistoryTest, AnUnwritableFolderFailsWithAReasonAndLeavesNothing)
{
    Loaded l;
    fs::create_directories(fs::path(home) / "Nolt");
    std::ofstream(fs::path(home) / "Nolt/history") << "a file where the folder should be";
    ConfigHistory h = history();
    try {
        h.record(*l.kb, l.desc);
        FAIL() << "no error";
    } catch (const HistoryError &e) {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("Nolt/history"));
    }
    EXPECT_TRUE(h.list().empty());
    EXPECT_THROW(h.read("00112233aabbccdd-1"), HistoryError);
}

TEST_F(HistoryTest, FlashBackupsAreListedWithTheirKeyboardAndNeverCleared)
{
    Loaded l;
    ConfigHistory h = history();
    const auto kept = h.record(*l.kb, l.desc);
    const std::string layout = l.kb->save_layout();
    const std::string backup =
        write_layout_backup(Bytes(layout.begin(), layout.end()), "Pad", std::time_t(clock_ms / 1000));
    Loaded other("0x0102030405060708");
    clock_ms += 1000;
    ASSERT_TRUE(h.record(*other.kb, other.desc));

    const auto mine = h.list(kept->keyboard);
    ASSERT_EQ(mine.size(), 2u);
    EXPECT_TRUE(mine[0].backup || mine[1].backup);
    EXPECT_EQ(h.list().size(), 3u);
    EXPECT_EQ(h.keyboards_matching(l.desc).size(), 2u) << "both simulated keyboards share USB ids and serial";

    EXPECT_EQ(h.clear(std::nullopt), 2u);
    const auto left = h.list();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].file, backup);
    EXPECT_EQ(h.read(left[0].id), layout);
}

} // namespace
