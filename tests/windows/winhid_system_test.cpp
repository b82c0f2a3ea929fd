// The Windows HID layer on the real system (run under Wine, which has no HID
// devices): it loads, enumerates without error, and fails plainly where a
// device is needed.
#include "core/device/winhid.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>

using namespace nolt;

namespace
{

std::string message_of(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return "(no error)";
}

class WinHidSystemTest : public ::testing::Test
{
  protected:
    std::shared_ptr<HidBackend> backend = load_winhid();
};

bool under_wine()
{
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

TEST_F(WinHidSystemTest, EnumeratesWithoutError)
{
    const std::vector<DeviceDesc> list = backend->enumerate();
    // Wine lists no device of the computer's, only its own virtual mouse and
    // keyboard (vendor 845E), described through hid.dll.
    if (under_wine()) {
        for (const DeviceDesc &d : list) {
            EXPECT_EQ(d.vendor_id, 0x845E) << d.path;
            EXPECT_EQ(d.manufacturer_string, "The Wine Project");
            EXPECT_EQ(d.path.rfind("\\\\?\\hid#vid_845e&pid_", 0), 0u) << d.path;
        }
    }
    for (const DeviceDesc &d : list)
        EXPECT_FALSE(d.path.empty());
    // A second walk finds the same interfaces: nothing was left open or held.
    EXPECT_EQ(backend->enumerate().size(), list.size());
}

TEST_F(WinHidSystemTest, OpeningAMissingPathFails)
{
    auto dev = backend->device();
    const std::string why = message_of([&] {
        dev->open_path("\\\\?\\hid#vid_5641&pid_0042#missing#{4d1e55b2-f16f-11cf-88cb-001111000030}");
    });
    EXPECT_EQ(why.rfind("open failed (err=", 0), 0u) << why;
    EXPECT_NE(why, "open failed (err=0)");
    EXPECT_THROW(dev->open_path("C:\\no\\such\\device"), IOError);
}

TEST_F(WinHidSystemTest, AClosedHandleRefusesAndClosesTwice)
{
    auto dev = backend->device();
    EXPECT_EQ(message_of([&] { dev->write(Bytes(33)); }), "device not open");
    EXPECT_EQ(message_of([&] { dev->read(32, 10); }), "device not open");
    dev->close();
    dev->close();
}

// A named pipe stands in for a device: the layer's overlapped writes, reads
// and time-outs then run through the real system calls.
class PipeDevice : public WinHidSystemTest
{
  protected:
    const std::string path = "\\\\.\\pipe\\nolt-winhid-test";
    HANDLE server =
        CreateNamedPipeW(L"\\\\.\\pipe\\nolt-winhid-test", PIPE_ACCESS_DUPLEX,
                         PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    void SetUp() override { ASSERT_NE(server, INVALID_HANDLE_VALUE); }
    void TearDown() override { CloseHandle(server); }

    void send(const Bytes &data)
    {
        DWORD n = 0;
        ASSERT_TRUE(WriteFile(server, data.data(), static_cast<DWORD>(data.size()), &n, nullptr));
    }
};

TEST_F(PipeDevice, WritesReadsAndTimesOut)
{
    auto dev = backend->device();
    dev->open_path(path);
    ConnectNamedPipe(server, nullptr); // already connected by the opening

    Bytes report(33, 0);
    for (size_t i = 1; i < report.size(); ++i)
        report[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(dev->write(report), 33);
    Bytes got(64);
    DWORD n = 0;
    ASSERT_TRUE(ReadFile(server, got.data(), static_cast<DWORD>(got.size()), &n, nullptr));
    got.resize(n);
    EXPECT_EQ(got, report);

    // Nothing to read: the read ends empty, and is no longer pending, so the
    // next report goes whole to the next read.
    EXPECT_TRUE(dev->read(32, 10).empty());
    send(report);
    EXPECT_EQ(dev->read(32, 0), Bytes(report.begin() + 1, report.end()));

    dev->close();
    dev->close();
    EXPECT_THROW(dev->write(report), DeviceClosedError);
}

} // namespace
