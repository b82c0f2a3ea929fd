#include "core/clock.h"
#include "core/device/hidapi_backend.h"
#include "core/device/nolt_device.h"
#include "core/device/util.h"
#include "core/log.h"
#include "fake_hid.h"

#include <gtest/gtest.h>

using namespace nolt;
using namespace nolt::test;

namespace
{

DeviceDesc desc(const std::string &path, uint16_t vid, uint16_t pid, const std::string &serial,
                uint16_t usage_page = 0xFF60, uint16_t usage = 0x61)
{
    DeviceDesc d;
    d.path = path;
    d.vendor_id = vid;
    d.product_id = pid;
    d.serial_number = serial;
    d.manufacturer_string = "Maker";
    d.product_string = "Board";
    d.usage_page = usage_page;
    d.usage = usage;
    return d;
}

// "kind:path[:flags]" for each found device, to compare whole lists at once.
std::vector<std::string> summary(const DeviceList &list)
{
    std::vector<std::string> out;
    for (const auto &d : list) {
        std::string s = d->kind() == NoltDevice::Kind::Keyboard     ? "kb"
                        : d->kind() == NoltDevice::Kind::Bootloader ? "boot"
                                                                    : "dummy";
        s += ":" + d->desc.path;
        if (d->sideload)
            s += ":sideload";
        if (d->via_stack)
            s += ":via";
        out.push_back(s);
    }
    return out;
}

const Json STACK = Json::parse(R"({"definitions": {"305419896": {}}})"); // 0x1234 * 65536 + 0x5678

struct RuleGuard {
    RawHidRule saved = rawhid_rule();
    explicit RuleGuard(RawHidRule r) { set_rawhid_rule(r); }
    ~RuleGuard() { set_rawhid_rule(saved); }
};

struct LogCapture {
    std::vector<std::string> lines;
    LogCapture()
    {
        log::set_sink([this](log::Level l, const std::string &m) {
            lines.push_back((l == log::Level::Info ? "I " : "W ") + m);
        });
    }
    ~LogCapture() { log::set_sink(nullptr); }
};

} // namespace

TEST(FindNoltDevices, RulesApplyInOrderAndFirstMatchDecides)
{
    RuleGuard rule(RawHidRule::Linux);
    struct Case {
        const char *name;
        std::vector<DeviceDesc> present;
        int vid, pid;
        std::vector<std::string> expected;
    } cases[] = {
        {"nolt serial", {desc("a", 1, 2, "x nolt:f64c2b3c y")}, -1, -1, {"kb:a"}},
        {"kasu serial, even on a keyboard collection",
         {desc("b", 1, 2, "kasu:d4f8159c", 0x0001, 0x0006)},
         -1,
         -1,
         {"boot:b"}},
        {"definition stack", {desc("c", 0x1234, 0x5678, "")}, -1, -1, {"kb:c:via"}},
        {"sideload wins over the serial marker",
         {desc("d", 0xAB, 0xCD, "nolt:f64c2b3c")},
         0xAB,
         0xCD,
         {"kb:d:sideload"}},
        {"nolt marker with the wrong usage is dropped, not tried against the stack",
         {desc("e", 0x1234, 0x5678, "nolt:f64c2b3c", 0xFF60, 0x62)},
         -1,
         -1,
         {}},
        {"unknown interface", {desc("f", 9, 9, "plain")}, -1, -1, {}},
        {"enumeration order kept",
         {desc("g", 1, 1, "kasu:d4f8159c"), desc("h", 1, 2, "nolt:f64c2b3c"), desc("i", 0x1234, 0x5678, "")},
         -1,
         -1,
         {"boot:g", "kb:h", "kb:i:via"}},
        {"offline keyboard when nothing else",
         {desc("j", 9, 9, "")},
         0,
         0,
         {"dummy:/dummy/keyboard:sideload"}},
        {"no offline keyboard next to a real one", {desc("k", 1, 2, "nolt:f64c2b3c")}, 0, 0, {"kb:k"}},
        {"a bootloader also hides the offline keyboard",
         {desc("l", 1, 2, "kasu:d4f8159c")},
         0,
         0,
         {"boot:l"}},
    };
    for (const auto &c : cases) {
        ScopedFakeBackend fake;
        fake.backend->descs = c.present;
        EXPECT_EQ(summary(find_nolt_devices(STACK, c.vid, c.pid, true)), c.expected) << c.name;
    }
}

TEST(FindNoltDevices, InterfaceThatCannotBeOpenedIsDroppedWithAWarning)
{
    RuleGuard rule(RawHidRule::Linux);
    ScopedFakeBackend fake;
    fake.backend->descs = {desc("/dev/hidraw3", 1, 2, "nolt:f64c2b3c")};
    fake.backend->script->open_failures = 1;
    LogCapture log;
    EXPECT_TRUE(find_nolt_devices(Json::object(), -1, -1, false).empty());
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0],
              "I Matching VID=0001, PID=0002, serial=nolt:f64c2b3c, path=/dev/hidraw3 - nolt serial magic");
    EXPECT_EQ(log.lines[1].rfind("W is_rawhid: /dev/hidraw3 does not match - open_path error ", 0), 0u);
}

// hidapi says why an interface cannot be opened (on Linux usually the
// permissions of its hidraw node); that reason reaches the log and the error.
TEST(FindNoltDevices, HidapisReasonForAFailedOpeningIsKept)
{
    RuleGuard rule(RawHidRule::Linux);
    hidproxy::set_backend(std::make_shared<HidapiBackend>());
    struct Restore {
        ~Restore() { hidproxy::set_backend(nullptr); }
    } restore;
    LogCapture log;
    EXPECT_FALSE(is_rawhid(desc("/nonexistent/hidraw9", 1, 2, ""), false));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].rfind("W is_rawhid: /nonexistent/hidraw9 does not match - open_path error ", 0),
              0u)
        << log.lines[0];
    EXPECT_NE(log.lines[0].find("No such file or directory"), std::string::npos) << log.lines[0];

    auto handle = hidproxy::device();
    try {
        handle->open_path("/nonexistent/hidraw9");
        ADD_FAILURE() << "opened";
    } catch (const IOError &e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/hidraw9"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
    }
}

TEST(FindNoltDevices, LogLinesOnlyWhenNotQuiet)
{
    RuleGuard rule(RawHidRule::Linux);
    ScopedFakeBackend fake;
    fake.backend->descs = {desc("p", 0xAB, 0xCD, "s", 0x0C, 0x01), desc("q", 1, 1, "kasu:d4f8159c")};
    {
        LogCapture log;
        find_nolt_devices(Json::object(), 0xAB, 0xCD, false);
        EXPECT_EQ(log.lines,
                  (std::vector<std::string>{
                      "I Trying VID=00AB, PID=00CD, serial=s, path=p - sideload",
                      "W is_rawhid: p does not match - usage_page=000C usage=01",
                      "I Matching VID=0001, PID=0001, serial=kasu:d4f8159c, path=q - kasu serial magic",
                  }));
    }
    LogCapture quiet;
    find_nolt_devices(Json::object(), 0xAB, 0xCD, true);
    EXPECT_TRUE(quiet.lines.empty());
}

TEST(IsRawhid, PathRuleOfOtherPlatforms)
{
    RuleGuard rule(RawHidRule::PathOnly);
    struct Case {
        const char *path;
        bool raw;
    } cases[] = {
        {R"(\\?\hid#vid_1234&pid_5678&mi_01#7&1a2b&0&0000#{4d1e55b2})", true},
        {R"(\\?\hid#vid_1234&pid_5678&mi_01&Col02#7&1a2b&0&0001#{4d1e55b2})", false},
        {R"(\\?\HID#VID_1234&PID_5678&MI_01&COL01#x)", false},
        {R"(\\?\hid#vid_1234&pid_5678#x\KBD)", false},
    };
    for (auto c : cases) {
        DeviceDesc d = desc(c.path, 1, 2, "", 0, 0); // usage fields are not consulted
        EXPECT_EQ(is_rawhid(d, true), c.raw) << c.path;
    }
}

TEST(DeviceTitle, Cases)
{
    auto d = desc("p", 0x5641, 0x43, "");
    struct Case {
        std::string maker, product;
        bool sideload, via;
        std::string title;
    } cases[] = {
        {"Lumo", "Demo 40", false, false, "Lumo Demo 40"},
        {"  Lumo", "Demo  ", false, false, "Lumo Demo"},
        {"", "", false, false, ""},
        {"", "", false, true, " [VIA]"},
        {"A", "B", true, true, "A B [sideload]"},
    };
    for (const auto &c : cases) {
        DeviceDesc k = d;
        k.manufacturer_string = c.maker;
        k.product_string = c.product;
        EXPECT_EQ(NoltKeyboard(k, c.sideload, c.via).title(), c.title);
    }
    EXPECT_EQ(NoltBootloader(d).title(), "Nolt Bootloader [5641:0043]");
    EXPECT_EQ(NoltDummyKeyboard().title(), "Lumo 42%");
    EXPECT_EQ(NoltKeyboard(d).via_id, std::to_string(0x5641 * 65536 + 0x43));
}

TEST(DeviceOpen, TenTriesOneSecondApart)
{
    std::vector<int> sleeps;
    clock::ScopedSleeper s([&](int ms) { sleeps.push_back(ms); });
    {
        ScopedFakeBackend fake;
        fake.backend->script->open_failures = 9;
        NoltBootloader b(desc("p", 1, 2, "kasu:d4f8159c"));
        b.open();
        EXPECT_EQ(fake.backend->script->opens, 10);
        EXPECT_EQ(sleeps, std::vector<int>(9, 1000));
    }
    sleeps.clear();
    ScopedFakeBackend fake;
    fake.backend->script->open_failures = 10;
    fake.backend->script->open_error = "Failed to open a device with path 'p': Permission denied";
    NoltBootloader b(desc("p", 1, 2, "kasu:d4f8159c"));
    try {
        b.open();
        FAIL() << "opened";
    } catch (const std::runtime_error &e) {
        // The fixed text, then the backend's reason for the last failure.
        EXPECT_STREQ(e.what(),
                     "unable to open the device: Failed to open a device with path 'p': Permission denied");
    }
    EXPECT_EQ(fake.backend->script->opens, 10);
}

TEST(DeviceUid, KeyboardAsksForTheKeyboardIdOnItsOwnOpening)
{
    ScopedFakeBackend fake;
    Bytes reply(32, 0);
    for (int i = 0; i < 8; ++i)
        reply[4 + i] = static_cast<uint8_t>(0x11 * (i + 1));
    fake.backend->script->replies.push_back(reply);
    NoltKeyboard k(desc("p", 1, 2, "nolt:f64c2b3c"));
    EXPECT_EQ(k.get_uid(), (Bytes{0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    Bytes expected(33, 0);
    expected[1] = 0xFE;
    EXPECT_EQ(fake.backend->script->written, std::vector<Bytes>{expected});
    EXPECT_EQ(fake.backend->script->read_timeouts, std::vector<int>{500});
    EXPECT_EQ(fake.backend->script->closes, 1);
    EXPECT_EQ(k.dev, nullptr); // the device's own handle is untouched
}

TEST(DeviceUid, BootloaderSendsQzOne)
{
    ScopedFakeBackend fake;
    fake.backend->script->replies.push_back(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
    NoltBootloader b(desc("p", 1, 2, "kasu:d4f8159c"));
    EXPECT_EQ(b.get_uid(), (Bytes{1, 2, 3, 4, 5, 6, 7, 8}));
    Bytes expected(65, 0);
    expected[1] = 'Q';
    expected[2] = 'Z';
    expected[3] = 1;
    EXPECT_EQ(fake.backend->script->written, std::vector<Bytes>{expected});
}

TEST(DeviceUid, EmptyWhenTheDeviceCannotBeOpened)
{
    clock::ScopedSleeper s([](int) {});
    ScopedFakeBackend fake;
    fake.backend->script->open_failures = 100;
    EXPECT_TRUE(NoltKeyboard(desc("p", 1, 2, "")).get_uid().empty());
    EXPECT_TRUE(NoltBootloader(desc("p", 1, 2, "")).get_uid().empty());
}

TEST(DeviceClose, AHandleStillHeldElsewhereOutlivesClose)
{
    // The keyboard object keeps a plain pointer to the handle; closing the
    // device must leave that pointer usable (it then reports errors).
    ScopedFakeBackend fake;
    NoltBootloader b(desc("p", 1, 2, "kasu:d4f8159c"));
    b.open();
    HidDevice *held = b.dev.get();
    b.close();
    EXPECT_EQ(b.dev, nullptr);
    EXPECT_EQ(fake.backend->script->closes, 1);
    held->close(); // no use after free (checked by the sanitizer build)
    EXPECT_EQ(fake.backend->script->closes, 2);
    // The device object itself refuses at once: there is nothing to retry.
    EXPECT_THROW(b.send({1}), DeviceClosedError);
    EXPECT_THROW(b.recv(8, 500), DeviceClosedError);
    EXPECT_THROW(NoltBootloader(desc("q", 1, 2, "")).send({1}), DeviceClosedError);
}
