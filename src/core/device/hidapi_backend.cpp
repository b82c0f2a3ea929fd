#include "core/device/hidapi_backend.h"
#include "core/utf8.h"

#include <hidapi/hidapi.h>

#include <cwchar>
#include <mutex>

namespace nolt
{
namespace
{

std::string narrow(const wchar_t *w)
{
    if (!w)
        return {};
    std::string out;
    for (; *w; ++w) {
        uint32_t c = static_cast<uint32_t>(*w);
        append_utf8(out, c);
    }
    return out;
}

std::string last_error(hid_device *dev)
{
    const wchar_t *e = hid_error(dev);
    std::string s = narrow(e);
    return s.empty() ? "unknown hidapi error" : s;
}

// hid_enumerate is not reentrant in every hidapi version.
std::mutex g_enum_mutex;

class HidapiDevice : public HidDevice
{
  public:
    ~HidapiDevice() override { close(); }

    void open_path(const std::string &path) override
    {
        close();
        dev_ = hid_open_path(path.c_str());
        if (!dev_) {
            // hidapi's own reason (on Linux usually the node's permissions) names the path too.
            std::string why = narrow(hid_error(nullptr));
            throw IOError(why.empty() ? "cannot open " + path : why);
        }
        path_ = path;
    }

    int write(const Bytes &data) override
    {
        if (!dev_)
            throw DeviceClosedError();
        return hid_write(dev_, data.data(), data.size());
    }

    Bytes read(size_t length, int timeout_ms) override
    {
        if (!dev_)
            throw DeviceClosedError();
        Bytes buf(length);
        int n = hid_read_timeout(dev_, buf.data(), length, timeout_ms == 0 ? -1 : timeout_ms);
        if (n < 0)
            throw IOError(last_error(dev_));
        buf.resize(static_cast<size_t>(n));
        return buf;
    }

    void close() override
    {
        if (dev_) {
            hid_close(dev_);
            dev_ = nullptr;
        }
    }

    bool still_present() override
    {
        if (path_.empty())
            return true;
        std::lock_guard<std::mutex> lock(g_enum_mutex);
        bool found = false;
        hid_device_info *list = hid_enumerate(0, 0);
        for (hid_device_info *d = list; d && !found; d = d->next)
            found = d->path && path_ == d->path;
        hid_free_enumeration(list);
        return found;
    }

  private:
    hid_device *dev_ = nullptr;
    std::string path_; // the interface last opened
};

} // namespace

HidapiBackend::HidapiBackend()
{
    hid_init();
}
HidapiBackend::~HidapiBackend()
{
    hid_exit();
}

std::vector<DeviceDesc> HidapiBackend::enumerate()
{
    std::lock_guard<std::mutex> lock(g_enum_mutex);
    std::vector<DeviceDesc> out;
    hid_device_info *list = hid_enumerate(0, 0);
    for (hid_device_info *d = list; d; d = d->next) {
        DeviceDesc desc;
        desc.path = d->path ? d->path : "";
        desc.vendor_id = d->vendor_id;
        desc.product_id = d->product_id;
        desc.release_number = d->release_number;
        desc.serial_number = narrow(d->serial_number);
        desc.manufacturer_string = narrow(d->manufacturer_string);
        desc.product_string = narrow(d->product_string);
        desc.usage_page = d->usage_page;
        desc.usage = d->usage;
        out.push_back(std::move(desc));
    }
    hid_free_enumeration(list);
    return out;
}

std::unique_ptr<HidDevice> HidapiBackend::device()
{
    return std::make_unique<HidapiDevice>();
}

} // namespace nolt
