#include "core/device/winhid.h"

#include "core/device/report_descriptor.h"
#include "core/utf8.h"

#include <utility>

namespace nolt
{

std::u16string system_library_path(const std::u16string &system_root, const std::u16string &dll)
{
    std::u16string root = system_root.empty() ? u"C:\\Windows" : system_root;
    while (!root.empty() && (root.back() == u'\\' || root.back() == u'/'))
        root.pop_back();
    return root + u"\\System32\\" + dll;
}

std::string utf16_to_utf8(const std::u16string &text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD; // a lone surrogate
        }
        append_utf8(out, c);
    }
    return out;
}

std::u16string utf8_to_utf16(const std::string &text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const uint8_t b = static_cast<uint8_t>(text[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len != 0 && i + len <= text.size();
        for (size_t k = 1; ok && k < len; ++k) {
            const uint8_t t = static_cast<uint8_t>(text[i + k]);
            ok = (t >> 6) == 2;
            c = (c << 6) | (t & 0x3F);
        }
        if (!ok) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        i += len;
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

// ---- WinHidDevice

namespace
{

// Owns one event and its overlapped record for the length of one call.
class Io
{
  public:
    explicit Io(WinHidSystem &sys) : sys_(sys), io_(sys.create_io()) {}
    ~Io()
    {
        if (io_)
            sys_.free_io(io_);
    }
    Io(const Io &) = delete;
    Io &operator=(const Io &) = delete;
    WinIo *get() const { return io_; }

  private:
    WinHidSystem &sys_;
    WinIo *io_;
};

} // namespace

WinHidDevice::WinHidDevice(std::shared_ptr<WinHidSystem> sys) : sys_(std::move(sys)) {}

WinHidDevice::~WinHidDevice()
{
    close();
}

void WinHidDevice::fail(const std::string &what)
{
    error_ = what;
    throw IOError(what);
}

void WinHidDevice::open_path(const std::string &path)
{
    close();
    WinHandle h = sys_->create_file(utf8_to_utf16(path), WIN_GENERIC_READ | WIN_GENERIC_WRITE, true);
    if (!h)
        fail("open failed (err=" + std::to_string(sys_->get_last_error()) + ")");
    handle_ = h;
    error_.clear();
}

void WinHidDevice::close()
{
    if (handle_) {
        sys_->close_handle(handle_);
        handle_ = nullptr;
    }
}

int WinHidDevice::write(const Bytes &data)
{
    if (!handle_)
        throw DeviceClosedError("device not open");
    Io io(*sys_);
    if (!io.get())
        fail("create event failed");
    uint32_t done = 0;
    if (!sys_->write_file(handle_, data, io.get(), done)) {
        const uint32_t err = sys_->get_last_error();
        if (err != WIN_ERROR_IO_PENDING)
            fail("write failed (err=" + std::to_string(err) + ")");
        if (sys_->wait_io(io.get(), WINHID_WRITE_TIMEOUT_MS) != WIN_WAIT_OBJECT_0) {
            // The record and the data must outlive the write: cancel it and
            // let it end before they are released.
            sys_->cancel_io(handle_, io.get());
            uint32_t ignored = 0;
            sys_->get_overlapped_result(handle_, io.get(), ignored, true);
            fail("write wait failed");
        }
        if (!sys_->get_overlapped_result(handle_, io.get(), done, true))
            fail("write failed (err=" + std::to_string(sys_->get_last_error()) + ")");
    }
    return static_cast<int>(done);
}

Bytes WinHidDevice::read(size_t length, int timeout_ms)
{
    if (!handle_)
        throw DeviceClosedError("device not open");
    // Room for the report ID that Windows puts in front of every input report.
    Bytes buf(length + 1);
    Io io(*sys_);
    if (!io.get())
        fail("create event failed");
    uint32_t done = 0;
    if (!sys_->read_file(handle_, buf.data(), static_cast<uint32_t>(buf.size()), io.get(), done)) {
        const uint32_t err = sys_->get_last_error();
        if (err != WIN_ERROR_IO_PENDING)
            fail("read failed (err=" + std::to_string(err) + ")");
        const uint32_t wait = timeout_ms <= 0 ? WIN_INFINITE : static_cast<uint32_t>(timeout_ms);
        if (sys_->wait_io(io.get(), wait) != WIN_WAIT_OBJECT_0) {
            // No report in time: the read is cancelled and awaited, so that no
            // read is left writing into a released buffer.
            sys_->cancel_io(handle_, io.get());
            uint32_t ignored = 0;
            sys_->get_overlapped_result(handle_, io.get(), ignored, true);
            return {};
        }
        if (!sys_->get_overlapped_result(handle_, io.get(), done, true))
            fail("read failed (err=" + std::to_string(sys_->get_last_error()) + ")");
    }
    if (done > buf.size())
        done = static_cast<uint32_t>(buf.size());
    if (done > length)
        return Bytes(buf.begin() + 1, buf.begin() + 1 + static_cast<std::ptrdiff_t>(length));
    buf.resize(done);
    return buf;
}

// ---- WinHidBackend

WinHidBackend::WinHidBackend(std::shared_ptr<WinHidSystem> sys) : sys_(std::move(sys)) {}

std::unique_ptr<HidDevice> WinHidBackend::device()
{
    return std::make_unique<WinHidDevice>(sys_);
}

std::vector<DeviceDesc> WinHidBackend::enumerate()
{
    std::vector<DeviceDesc> out;
    WinHandle set = sys_->get_class_devs();
    if (!set)
        return out;
    // The set is released however the walk ends.
    struct SetGuard {
        WinHidSystem &sys;
        WinHandle set;
        ~SetGuard() { sys.destroy_device_info_list(set); }
    } guard{*sys_, set};

    for (uint32_t index = 0; sys_->enum_device_interface(set, index); ++index) {
        std::u16string path;
        if (!sys_->device_interface_path(set, index, path) || path.empty())
            continue;
        // Enumeration only reads descriptions: without overlapped mode, and
        // read-only when the system refuses writing (a keyboard in use).
        WinHandle h = sys_->create_file(path, WIN_GENERIC_READ | WIN_GENERIC_WRITE, false);
        if (!h)
            h = sys_->create_file(path, WIN_GENERIC_READ, false);
        if (!h)
            continue;
        DeviceDesc d;
        d.path = utf16_to_utf8(path);
        const bool attributes = sys_->get_attributes(h, d.vendor_id, d.product_id, d.release_number);
        std::u16string s;
        if (sys_->get_string(h, WinHidString::Product, s))
            d.product_string = utf16_to_utf8(s);
        s.clear();
        if (sys_->get_string(h, WinHidString::SerialNumber, s))
            d.serial_number = utf16_to_utf8(s);
        s.clear();
        if (sys_->get_string(h, WinHidString::Manufacturer, s))
            d.manufacturer_string = utf16_to_utf8(s);
        Bytes descriptor;
        if (sys_->get_report_descriptor(h, descriptor) && !descriptor.empty())
            std::tie(d.usage_page, d.usage) = report_descriptor_usage(descriptor);
        sys_->close_handle(h);
        if (attributes)
            out.push_back(std::move(d));
    }
    return out;
}

std::shared_ptr<HidBackend> load_winhid()
{
    return std::make_shared<WinHidBackend>(load_win_hid_system());
}

} // namespace nolt
