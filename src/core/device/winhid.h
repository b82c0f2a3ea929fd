// The native Windows HID layer: enumeration through SetupAPI and hid.dll,
// handles with overlapped reads and writes through kernel32. The logic is
// plain C++ over WinHidSystem, a narrow table of the system calls it makes,
// so that a fake of those calls drives every failure path on any platform;
// winhid_system.cpp supplies the real one on Windows.
#pragma once

#include "core/device/hid.h"

#include <cstdint>
#include <memory>
#include <string>

namespace nolt
{

// Windows values the layer works with.
inline constexpr uint32_t WIN_GENERIC_READ = 0x80000000;
inline constexpr uint32_t WIN_GENERIC_WRITE = 0x40000000;
inline constexpr uint32_t WIN_WAIT_OBJECT_0 = 0;
inline constexpr uint32_t WIN_WAIT_TIMEOUT = 258;
inline constexpr uint32_t WIN_INFINITE = 0xFFFFFFFF;
inline constexpr uint32_t WIN_ERROR_IO_PENDING = 997;
inline constexpr uint32_t WIN_ERROR_OPERATION_ABORTED = 995;

// Buffer sizes the layer hands to the system.
inline constexpr size_t WINHID_STRING_CHARS = 260;      // HidD_Get*String, 520 bytes
inline constexpr size_t WINHID_DESCRIPTOR_BYTES = 4096; // the report descriptor request
inline constexpr size_t WINHID_DETAIL_BYTES = 4096;     // the interface detail
// How long a write may stay pending before it is cancelled and fails: a device
// that stops taking reports must not hold the caller for ever.
inline constexpr uint32_t WINHID_WRITE_TIMEOUT_MS = 1000;

using WinHandle = void *; // nullptr: none (the system's invalid handle value is mapped to it)
struct WinIo;             // an event and the overlapped record that uses it; owned by the system side

enum class WinHidString { Product, SerialNumber, Manufacturer };

class WinHidSystem
{
  public:
    virtual ~WinHidSystem() = default;

    // SetupAPI: the present HID device interfaces (GUID_HID, DIGCF_PRESENT |
    // DIGCF_DEVICEINTERFACE); nullptr when the set cannot be created.
    virtual WinHandle get_class_devs() = 0;
    virtual bool enum_device_interface(WinHandle set, uint32_t index) = 0;
    // The interface's device path from its detail; false when the detail cannot be read.
    virtual bool device_interface_path(WinHandle set, uint32_t index, std::u16string &path) = 0;
    virtual void destroy_device_info_list(WinHandle set) = 0;

    // kernel32: shared for reading and writing, OPEN_EXISTING; nullptr on failure.
    virtual WinHandle create_file(const std::u16string &path, uint32_t access, bool overlapped) = 0;
    virtual void close_handle(WinHandle h) = 0;
    virtual uint32_t get_last_error() = 0;

    // hid.dll
    virtual bool get_attributes(WinHandle h, uint16_t &vendor_id, uint16_t &product_id,
                                uint16_t &version) = 0;
    // At most WINHID_STRING_CHARS characters, up to the first NUL.
    virtual bool get_string(WinHandle h, WinHidString which, std::u16string &out) = 0;
    // DeviceIoControl(IOCTL_HID_GET_REPORT_DESCRIPTOR) into WINHID_DESCRIPTOR_BYTES.
    virtual bool get_report_descriptor(WinHandle h, Bytes &out) = 0;

    // Overlapped I/O. create_io: an unsignalled manual-reset event and its
    // record, nullptr when the event cannot be created.
    virtual WinIo *create_io() = 0;
    virtual void free_io(WinIo *io) = 0;
    // As WriteFile / ReadFile: false with get_last_error() == ERROR_IO_PENDING
    // while the operation runs on; `done` counts bytes when it ended at once.
    // A read's buffer must stay valid until the operation has ended.
    virtual bool write_file(WinHandle h, const Bytes &data, WinIo *io, uint32_t &done) = 0;
    virtual bool read_file(WinHandle h, uint8_t *buf, uint32_t size, WinIo *io, uint32_t &done) = 0;
    // WaitForSingleObject on the record's event.
    virtual uint32_t wait_io(WinIo *io, uint32_t timeout_ms) = 0;
    virtual bool get_overlapped_result(WinHandle h, WinIo *io, uint32_t &done, bool wait) = 0;
    virtual void cancel_io(WinHandle h, WinIo *io) = 0;
};

// The system's calls: on Windows the three libraries are loaded by full path
// from SystemRoot's System32; elsewhere this throws "winhid only supports Windows".
std::shared_ptr<WinHidSystem> load_win_hid_system();

// The full path of a system library: `system_root` (SystemRoot; "C:\Windows"
// when empty) + "\System32\" + `dll`.
std::u16string system_library_path(const std::u16string &system_root, const std::u16string &dll);

std::string utf16_to_utf8(const std::u16string &text);
std::u16string utf8_to_utf16(const std::string &text);

class WinHidDevice : public HidDevice
{
  public:
    explicit WinHidDevice(std::shared_ptr<WinHidSystem> sys);
    ~WinHidDevice() override;

    // Opens for reading and writing, shared, overlapped; a handle already open is closed first.
    void open_path(const std::string &path) override;
    int write(const Bytes &data) override;
    Bytes read(size_t length, int timeout_ms) override;
    void set_nonblocking(bool) {} // reads end by their time-out instead
    void close() override;

    bool is_open() const { return handle_ != nullptr; }
    // The last failure's text; "" after a successful open.
    const std::string &error() const { return error_; }

  private:
    [[noreturn]] void fail(const std::string &what);

    std::shared_ptr<WinHidSystem> sys_;
    WinHandle handle_ = nullptr;
    std::string error_;
};

class WinHidBackend : public HidBackend
{
  public:
    explicit WinHidBackend(std::shared_ptr<WinHidSystem> sys);
    std::vector<DeviceDesc> enumerate() override;
    std::unique_ptr<HidDevice> device() override;

  private:
    std::shared_ptr<WinHidSystem> sys_;
};

// The layer over the real system calls (throws off Windows).
std::shared_ptr<HidBackend> load_winhid();

} // namespace nolt
