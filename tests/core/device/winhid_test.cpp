// The Windows HID layer's logic over a fake of its system calls: enumeration,
// opening, overlapped writes and reads with their time-outs, and every
// failure the system can report. Runs on every platform.
#include "core/device/winhid.h"
#include "fake_win_hid.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace nolt;
using namespace nolt::test;

namespace
{

const Bytes RAW_HID_DESCRIPTOR = {0x06, 0x60, 0xFF, 0x09, 0x61, 0xA1, 0x01, 0xC0};
const Bytes KEYBOARD_DESCRIPTOR = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0};

FakeInterface keyboard(const std::u16string &path)
{
    FakeInterface i;
    i.path = path;
    i.vendor_id = 0x5641;
    i.product_id = 0x0042;
    i.version = 0x0100;
    i.product = u"Demo 40 \u952E\u76D8"; // "键盘"
    i.serial = u"nolt:f64c2b3c";
    i.manufacturer = u"Lumo \U0001F600"; // outside the 16-bit plane
    i.descriptor = RAW_HID_DESCRIPTOR;
    return i;
}

std::string message_of(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "(no error)";
}

class WinHid : public ::testing::Test
{
  protected:
    std::shared_ptr<FakeWinHid> sys = std::make_shared<FakeWinHid>();
    WinHidBackend backend{sys};

    std::unique_ptr<WinHidDevice> opened(const std::u16string &path = u"\\\\?\\hid#a")
    {
        sys->interfaces.push_back(keyboard(path));
        auto d = std::make_unique<WinHidDevice>(sys);
        d->open_path(utf16_to_utf8(path));
        return d;
    }

    void TearDown() override
    {
        EXPECT_EQ(sys->ios_live, 0) << "an event was not released";
        EXPECT_FALSE(sys->freed_while_pending) << "a record was released while its operation ran";
        EXPECT_EQ(sys->bad_closes, 0) << "a handle was closed twice";
    }
};

TEST_F(WinHid, EnumerationListsWhatCanBeOpenedAndDescribed)
{
    FakeInterface rw = keyboard(u"\\\\?\\hid#vid_5641&pid_0042&mi_01#1");

    FakeInterface read_only = keyboard(u"\\\\?\\hid#vid_5641&pid_0042&mi_00#2");
    read_only.open_rw = false;
    read_only.descriptor = KEYBOARD_DESCRIPTOR;

    FakeInterface exclusive = keyboard(u"\\\\?\\hid#kbd#3");
    exclusive.open_rw = exclusive.open_ro = false;

    FakeInterface no_detail = keyboard(u"\\\\?\\hid#4");
    no_detail.detail_ok = false;

    FakeInterface empty_path = keyboard(u"");

    FakeInterface no_attributes = keyboard(u"\\\\?\\hid#6");
    no_attributes.attributes_ok = false;

    FakeInterface bare = keyboard(u"\\\\?\\hid#7");
    bare.vendor_id = 0; // attributes read, only zero
    bare.product.reset();
    bare.serial.reset();
    bare.manufacturer.reset();
    bare.descriptor = std::nullopt;

    FakeInterface empty_descriptor = keyboard(u"\\\\?\\hid#8");
    empty_descriptor.descriptor = Bytes{};

    sys->interfaces = {rw,         read_only,     exclusive, no_detail,
                       empty_path, no_attributes, bare,      empty_descriptor};
    const std::vector<DeviceDesc> list = backend.enumerate();

    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].path, "\\\\?\\hid#vid_5641&pid_0042&mi_01#1");
    EXPECT_EQ(list[0].vendor_id, 0x5641);
    EXPECT_EQ(list[0].product_id, 0x0042);
    EXPECT_EQ(list[0].release_number, 0x0100);
    EXPECT_EQ(list[0].product_string, "Demo 40 \xE9\x94\xAE\xE7\x9B\x98");
    EXPECT_EQ(list[0].serial_number, "nolt:f64c2b3c");
    EXPECT_EQ(list[0].manufacturer_string, "Lumo \xF0\x9F\x98\x80");
    EXPECT_EQ(list[0].usage_page, 0xFF60);
    EXPECT_EQ(list[0].usage, 0x61);

    // Opened read-only when writing is refused, and still described.
    EXPECT_EQ(list[1].path, "\\\\?\\hid#vid_5641&pid_0042&mi_00#2");
    EXPECT_EQ(list[1].usage_page, 0x01);
    EXPECT_EQ(list[1].usage, 0x06);

    // Readable attributes list an interface even when all else fails.
    EXPECT_EQ(list[2].path, "\\\\?\\hid#7");
    EXPECT_EQ(list[2].vendor_id, 0);
    EXPECT_EQ(list[2].product_string, "");
    EXPECT_EQ(list[2].serial_number, "");
    EXPECT_EQ(list[2].manufacturer_string, "");
    EXPECT_EQ(list[2].usage_page, 0);
    EXPECT_EQ(list[2].usage, 0);

    EXPECT_EQ(list[3].path, "\\\\?\\hid#8");
    EXPECT_EQ(list[3].usage_page, 0);
    EXPECT_EQ(list[3].usage, 0);

    // Descriptions are read without overlapped mode, read-write first; every
    // handle and the set are released.
    for (const auto &[access, overlapped] : sys->opens)
        EXPECT_FALSE(overlapped);
    EXPECT_EQ(sys->opens[0].first, WIN_GENERIC_READ | WIN_GENERIC_WRITE);
    EXPECT_EQ(sys->opens[2].first, WIN_GENERIC_READ);
    EXPECT_TRUE(sys->open_handles.empty());
    EXPECT_EQ(sys->sets_created, 1);
    EXPECT_EQ(sys->sets_destroyed, 1);
}

TEST_F(WinHid, EnumerationWithoutADeviceSetIsEmpty)
{
    sys->interfaces = {keyboard(u"\\\\?\\hid#1")};
    sys->class_devs_ok = false;
    EXPECT_TRUE(backend.enumerate().empty());
    EXPECT_EQ(sys->sets_destroyed, 0);

    sys->class_devs_ok = true;
    sys->interfaces.clear();
    EXPECT_TRUE(backend.enumerate().empty());
    EXPECT_EQ(sys->sets_destroyed, 1);
}

TEST_F(WinHid, OpeningAndClosing)
{
    sys->interfaces = {keyboard(u"\\\\?\\hid#a"), keyboard(u"\\\\?\\hid#\u952E")};
    auto dev = backend.device();
    auto *win = static_cast<WinHidDevice *>(dev.get());

    EXPECT_EQ(message_of([&] { dev->open_path("\\\\?\\hid#missing"); }), "open failed (err=2)");
    EXPECT_THROW(dev->open_path("\\\\?\\hid#missing"), IOError);
    EXPECT_EQ(win->error(), "open failed (err=2)");
    EXPECT_FALSE(win->is_open());

    dev->open_path("\\\\?\\hid#a");
    EXPECT_EQ(win->error(), "");
    EXPECT_EQ(sys->opens.back(), std::make_pair(WIN_GENERIC_READ | WIN_GENERIC_WRITE, true));
    EXPECT_EQ(sys->open_handles.size(), 1u);

    // A second open releases the first handle; a UTF-8 path reaches the system as UTF-16.
    dev->open_path("\\\\?\\hid#\xE9\x94\xAE");
    EXPECT_EQ(sys->opened_paths.back(), u"\\\\?\\hid#\u952E");
    EXPECT_EQ(sys->open_handles.size(), 1u);

    win->set_nonblocking(true);
    dev->close();
    dev->close();
    EXPECT_TRUE(sys->open_handles.empty());
}

TEST_F(WinHid, OperationsOnAClosedHandleFail)
{
    WinHidDevice never_opened(sys);
    EXPECT_EQ(message_of([&] { never_opened.write(Bytes(33)); }), "device not open");
    EXPECT_EQ(message_of([&] { never_opened.read(32, 500); }), "device not open");
    EXPECT_THROW(never_opened.read(32, 500), DeviceClosedError);

    auto dev = opened();
    dev->close();
    EXPECT_THROW(dev->write(Bytes(33)), DeviceClosedError);
    EXPECT_EQ(sys->written.size(), 0u);
}

TEST_F(WinHid, Writes)
{
    struct Case {
        const char *name;
        FakeOp op;
        int count;         // the result, when it succeeds
        const char *error; // the failure, or nullptr
        uint32_t wait;     // the wait's time-out, when there is one
        int cancels;
    };
    auto op = [](FakeOp::Start s, uint32_t count) {
        FakeOp o;
        o.start = s;
        o.count = count;
        return o;
    };
    FakeOp failed = op(FakeOp::Fail, 0);
    failed.error = 31;
    FakeOp result_fails = op(FakeOp::Pending, 0);
    result_fails.result_ok = false;
    result_fails.result_error = 1167;
    FakeOp never_ends = op(FakeOp::Pending, 0);
    never_ends.wait = WIN_WAIT_TIMEOUT;

    const Case cases[] = {
        {"completes at once", op(FakeOp::Done, 33), 33, nullptr, 0, 0},
        {"pending, then done", op(FakeOp::Pending, 33), 33, nullptr, WINHID_WRITE_TIMEOUT_MS, 0},
        {"fails", failed, 0, "write failed (err=31)", 0, 0},
        {"its result fails", result_fails, 0, "write failed (err=1167)", WINHID_WRITE_TIMEOUT_MS, 0},
        {"the device never takes it", never_ends, 0, "write wait failed", WINHID_WRITE_TIMEOUT_MS, 1},
    };
    auto dev = opened();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys->ops = {c.op};
        sys->wait_timeouts.clear();
        sys->cancels = 0;
        const Bytes report(33, 0x5A);
        if (c.error) {
            EXPECT_EQ(message_of([&] { dev->write(report); }), c.error);
            EXPECT_EQ(dev->error(), c.error);
        } else {
            EXPECT_EQ(dev->write(report), c.count);
        }
        EXPECT_EQ(sys->written.back(), report);
        EXPECT_EQ(sys->wait_timeouts, c.wait ? std::vector<uint32_t>{c.wait} : std::vector<uint32_t>{});
        EXPECT_EQ(sys->cancels, c.cancels);
        EXPECT_FALSE(sys->freed_while_pending);
    }
    sys->ops = {};
    sys->create_io_fails = true;
    EXPECT_EQ(message_of([&] { dev->write(Bytes(33)); }), "create event failed");
    EXPECT_THROW(dev->write(Bytes(33)), IOError);
}

TEST_F(WinHid, Reads)
{
    Bytes report(33);
    report[0] = 0; // the report ID
    for (size_t i = 1; i < report.size(); ++i)
        report[i] = static_cast<uint8_t>(i);
    const Bytes payload(report.begin() + 1, report.end());

    struct Case {
        const char *name;
        FakeOp op;
        int timeout_ms;
        Bytes expected;
        const char *error;
        std::vector<uint32_t> waits;
        int cancels;
    };
    auto op = [](FakeOp::Start s, Bytes data) {
        FakeOp o;
        o.start = s;
        o.data = std::move(data);
        return o;
    };
    FakeOp timed_out = op(FakeOp::Pending, report);
    timed_out.wait = WIN_WAIT_TIMEOUT;
    FakeOp failed = op(FakeOp::Fail, {});
    failed.error = 1167;
    FakeOp result_fails = op(FakeOp::Pending, {});
    result_fails.result_ok = false;
    result_fails.result_error = 6;

    const std::vector<Case> cases = {
        {"a report at once, its ID dropped", op(FakeOp::Done, report), 500, payload, nullptr, {}, 0},
        {"a report after a wait", op(FakeOp::Pending, report), 500, payload, nullptr, {500}, 0},
        {"no time-out waits without limit",
         op(FakeOp::Pending, report),
         0,
         payload,
         nullptr,
         {WIN_INFINITE},
         0},
        {"a short report as read", op(FakeOp::Done, {0, 1, 2}), 500, {0, 1, 2}, nullptr, {}, 0},
        {"nothing in time", timed_out, 500, {}, nullptr, {500}, 1},
        {"fails", failed, 500, {}, "read failed (err=1167)", {}, 0},
        {"its result fails", result_fails, 500, {}, "read failed (err=6)", {500}, 0},
    };
    auto dev = opened();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sys->ops = {c.op};
        sys->wait_timeouts.clear();
        sys->cancels = 0;
        if (c.error) {
            EXPECT_EQ(message_of([&] { dev->read(32, c.timeout_ms); }), c.error);
            EXPECT_EQ(dev->error(), c.error);
        } else {
            EXPECT_EQ(dev->read(32, c.timeout_ms), c.expected);
        }
        EXPECT_EQ(sys->wait_timeouts, c.waits);
        EXPECT_EQ(sys->cancels, c.cancels);
        // A read that timed out was cancelled and had ended before its buffer went.
        EXPECT_FALSE(sys->freed_while_pending);
    }
    sys->ops = {};
    sys->create_io_fails = true;
    EXPECT_EQ(message_of([&] { dev->read(32, 500); }), "create event failed");
}

TEST(WinHidLoading, SystemLibrariesComeFromSystemRoot)
{
    EXPECT_EQ(system_library_path(u"", u"hid.dll"), u"C:\\Windows\\System32\\hid.dll");
    EXPECT_EQ(system_library_path(u"D:\\WINNT\\", u"setupapi.dll"), u"D:\\WINNT\\System32\\setupapi.dll");
    EXPECT_EQ(system_library_path(u"C:\\windows", u"kernel32.dll"), u"C:\\windows\\System32\\kernel32.dll");
}

#ifndef _WIN32
TEST(WinHidLoading, RefusesOtherPlatforms)
{
    EXPECT_EQ(message_of([] { load_winhid(); }), "winhid only supports Windows");
}
#endif

TEST(WinHidText, Utf16AndUtf8)
{
    const std::u16string wide = u"Lumo \u952E\u76D8 \U0001F600";
    const std::string narrow = "Lumo \xE9\x94\xAE\xE7\x9B\x98 \xF0\x9F\x98\x80";
    EXPECT_EQ(utf16_to_utf8(wide), narrow);
    EXPECT_EQ(utf8_to_utf16(narrow), wide);
    // Broken input becomes replacement characters, never a crash or a cut.
    EXPECT_EQ(utf16_to_utf8(std::u16string(1, char16_t(0xD800)) + u"a"), "\xEF\xBF\xBD"
                                                                         "a");
    EXPECT_EQ(utf8_to_utf16("\xE9\x94"), u"\uFFFD\uFFFD");
}

} // namespace
