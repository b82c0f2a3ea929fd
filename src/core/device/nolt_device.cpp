#include "core/device/nolt_device.h"

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/device/util.h"
#include "core/error.h"
#include "core/format.h"
#include "core/log.h"

#include <mutex>
#include <stdexcept>

namespace nolt
{
namespace
{

std::mutex g_loader_mutex;
KeyboardLoader g_keyboard_loader;
KeyboardLoader g_dummy_loader;

KeyboardLoader loader(const KeyboardLoader &which)
{
    std::lock_guard<std::mutex> lock(g_loader_mutex);
    return which;
}

std::string trim(const std::string &s)
{
    const char *ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return "";
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

// Opens a path with ten tries one second apart. The error carries the
// backend's reason for the last failure, which is what the user can act on.
std::unique_ptr<HidDevice> open_with_retries(const std::string &path)
{
    auto handle = hidproxy::device();
    std::string reason;
    for (int attempt = 0; attempt < 10; ++attempt) {
        try {
            handle->open_path(path);
            return handle;
        } catch (const std::exception &e) {
            reason = e.what();
            clock::sleep_ms(1000);
        }
    }
    if (reason.empty())
        throw Error(ErrorKind::DeviceOpen);
    throw Error(ErrorKind::DeviceOpenReason, {reason});
}

// A separate, short-lived opening for reading a UID, independent of the
// device's own handle; empty when the device cannot be opened.
Bytes short_exchange(const std::string &path, const Bytes &msg, size_t reply_len)
{
    std::unique_ptr<HidDevice> handle;
    try {
        handle = open_with_retries(path);
    } catch (const std::exception &) {
        return {};
    }
    struct Closer {
        HidDevice &h;
        ~Closer() { h.close(); }
    } closer{*handle};
    Bytes report{0};
    report.insert(report.end(), msg.begin(), msg.end());
    handle->write(report);
    return handle->read(reply_len, 500);
}

} // namespace

void set_keyboard_loader(KeyboardLoader l)
{
    std::lock_guard<std::mutex> lock(g_loader_mutex);
    g_keyboard_loader = std::move(l);
}

void set_dummy_keyboard_loader(KeyboardLoader l)
{
    std::lock_guard<std::mutex> lock(g_loader_mutex);
    g_dummy_loader = std::move(l);
}

NoltDevice::NoltDevice(DeviceDesc d) : desc(std::move(d)) {}
NoltDevice::~NoltDevice()
{
    if (dev)
        dev->close();
}

void NoltDevice::open_hid()
{
    dev = open_with_retries(desc.path);
}

void NoltDevice::open(const Json *)
{
    open_hid();
}

int NoltDevice::send(const Bytes &data)
{
    if (!dev)
        throw DeviceClosedError();
    Bytes report;
    report.reserve(data.size() + 1);
    report.push_back(0);
    report.insert(report.end(), data.begin(), data.end());
    return dev->write(report);
}

Bytes NoltDevice::recv(size_t length, int timeout_ms)
{
    if (!dev)
        throw DeviceClosedError();
    return dev->read(length, timeout_ms);
}

void NoltDevice::close()
{
    if (dev) {
        dev->close();
        closed_.push_back(std::move(dev));
    }
}

NoltKeyboard::NoltKeyboard(DeviceDesc d, bool sl, bool vs) : NoltDevice(std::move(d))
{
    sideload = sl;
    via_stack = vs;
    via_id = std::to_string(static_cast<uint32_t>(desc.vendor_id) * 65536u + desc.product_id);
}

void NoltKeyboard::open(const Json *override_json)
{
    open_hid();
    if (auto l = loader(g_keyboard_loader))
        keyboard = l(*this, override_json);
}

std::string NoltKeyboard::title() const
{
    std::string t = trim(desc.manufacturer_string + " " + desc.product_string);
    if (sideload)
        t += " [sideload]";
    else if (via_stack)
        t += " [VIA]";
    return t;
}

Bytes NoltKeyboard::get_uid()
{
    Bytes msg(MSG_LEN, 0);
    msg[0] = 0xFE;
    Bytes reply = short_exchange(desc.path, msg, MSG_LEN);
    if (reply.size() <= 4)
        return {};
    return Bytes(reply.begin() + 4, reply.begin() + std::min<size_t>(12, reply.size()));
}

std::string NoltBootloader::title() const
{
    return format("Nolt Bootloader [{:04X}:{:04X}]", desc.vendor_id, desc.product_id);
}

Bytes NoltBootloader::get_uid()
{
    return short_exchange(desc.path, pad_for_kasu({'Q', 'Z', 0x01}), 8);
}

namespace
{
DeviceDesc dummy_desc()
{
    DeviceDesc d;
    d.path = NoltDummyKeyboard::PATH;
    d.vendor_id = 0x5641;
    d.product_id = 0x0042;
    d.manufacturer_string = "Lumo";
    d.product_string = "42%";
    return d;
}
} // namespace

NoltDummyKeyboard::NoltDummyKeyboard() : NoltKeyboard(dummy_desc(), true, false) {}

void NoltDummyKeyboard::open(const Json *override_json)
{
    if (auto l = loader(g_dummy_loader))
        keyboard = l(*this, override_json);
}

DeviceList find_nolt_devices(const Json &via_stack_json, int sideload_vid, int sideload_pid, bool quiet)
{
    DeviceList out;
    const Json *defs = nullptr;
    if (via_stack_json.is_object()) {
        auto it = via_stack_json.find("definitions");
        if (it != via_stack_json.end() && it->is_object())
            defs = &*it;
    }
    auto note = [&](const DeviceDesc &d, const char *why) {
        if (!quiet)
            log::info(format("{} VID={:04X}, PID={:04X}, serial={}, path={} - {}",
                             std::string(why) == "sideload" ? "Trying" : "Matching", d.vendor_id,
                             d.product_id, d.serial_number, d.path, why));
    };

    for (const DeviceDesc &d : hidproxy::enumerate()) {
        if (d.vendor_id == sideload_vid && d.product_id == sideload_pid) {
            note(d, "sideload");
            if (is_rawhid(d, quiet))
                out.push_back(std::make_shared<NoltKeyboard>(d, true, false));
        } else if (d.serial_number.find(NOLT_SERIAL_NUMBER_MAGIC) != std::string::npos) {
            note(d, "nolt serial magic");
            if (is_rawhid(d, quiet))
                out.push_back(std::make_shared<NoltKeyboard>(d));
        } else if (d.serial_number.find(KASU_SERIAL_NUMBER_MAGIC) != std::string::npos) {
            note(d, "kasu serial magic");
            out.push_back(std::make_shared<NoltBootloader>(d));
        } else if (defs && defs->contains(
                               std::to_string(static_cast<uint32_t>(d.vendor_id) * 65536u + d.product_id))) {
            note(d, "VIA stack");
            if (is_rawhid(d, quiet))
                out.push_back(std::make_shared<NoltKeyboard>(d, false, true));
        }
    }
    if (sideload_vid == 0 && sideload_pid == 0 && out.empty())
        out.push_back(std::make_shared<NoltDummyKeyboard>());
    return out;
}

} // namespace nolt
