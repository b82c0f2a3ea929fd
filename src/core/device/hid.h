// What the program requires of a HID backend: enumeration of interfaces with
// their descriptions, and handles that open, write, read and close.
#pragma once

#include "core/types.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nolt
{

// One HID interface (a top-level collection) as enumeration returns it.
struct DeviceDesc {
    std::string path; // opaque; compared, handed back to open_path, shown as text
    uint16_t vendor_id = 0;
    uint16_t product_id = 0;
    uint16_t release_number = 0;
    std::string serial_number;
    std::string manufacturer_string;
    std::string product_string;
    uint16_t usage_page = 0;
    uint16_t usage = 0;
};

// Transport failures of a backend: worth another try (a busy bus, a lost report).
class IOError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

// Use of a handle that is not open (never opened, or closed). No retry can
// help, so it is not an IOError: the message exchange gives up at once.
class DeviceClosedError : public std::runtime_error
{
  public:
    DeviceClosedError() : std::runtime_error("the device is closed") {}
    // A backend's own wording of the same failure.
    explicit DeviceClosedError(const std::string &what) : std::runtime_error(what) {}
};

// A handle on one interface. Transport failures are IOError, use while closed
// is DeviceClosedError; write returns a negative number where the backend
// reports failure by value.
class HidDevice
{
  public:
    virtual ~HidDevice() = default;
    virtual void open_path(const std::string &path) = 0;
    // data starts with the report ID byte; returns the number of bytes written.
    virtual int write(const Bytes &data) = 0;
    // At most length bytes without the report ID; empty when nothing arrives in
    // timeout_ms milliseconds; 0 waits without limit.
    virtual Bytes read(size_t length, int timeout_ms) = 0;
    virtual void close() = 0;
    // Whether the interface this handle was opened on is still enumerated. A
    // removed device fails its writes and reads just as a busy one does, so
    // the message exchange asks before it waits to try again. A handle that
    // cannot tell answers true.
    virtual bool still_present() { return true; }
};

class HidBackend
{
  public:
    virtual ~HidBackend() = default;
    virtual std::vector<DeviceDesc> enumerate() = 0; // safe from any thread
    virtual std::unique_ptr<HidDevice> device() = 0; // a new, closed handle
};

} // namespace nolt
