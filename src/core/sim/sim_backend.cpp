#include "core/sim/sim_backend.h"

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/format.h"
#include "core/json_parse.h"
#include "core/protocol/constants.h"
#include "core/sim/bootloader_firmware.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <limits>

namespace nolt::sim
{

struct SimBackend::Device {
    DeviceDesc desc;
    Json config;
    bool bootloader = false;
    bool present = true;
    size_t report_len = 32; // bytes after the report ID
    std::unique_ptr<Firmware> firmware;
    Faults faults;
    bool leaving = false; // rebooting: gone once its last reply is read
    bool has_uid = false; // the scenario gives a UID (a rebooting keyboard finds its bootloader by it)
    uint64_t uid = 0;
};

class SimHandle : public HidDevice
{
  public:
    explicit SimHandle(std::shared_ptr<SimBackend> b) : backend_(std::move(b)) {}

    void open_path(const std::string &path) override
    {
        std::lock_guard<std::mutex> lock(backend_->mutex_);
        backend_->advance_timeline();
        for (size_t i = 0; i < backend_->devices_.size(); ++i) {
            auto &d = *backend_->devices_[i];
            if (d.desc.path != path)
                continue;
            if (!d.present)
                throw IOError("cannot open " + path + ": the simulated device is not on the bus");
            if (d.faults.open_failures > 0) {
                --d.faults.open_failures;
                throw IOError("cannot open " + path + ": refused by the scenario's open_failures fault");
            }
            index_ = i;
            open_ = true;
            replies_.clear();
            return;
        }
        throw IOError("cannot open " + path + ": no simulated device has this path");
    }

    int write(const Bytes &data) override
    {
        std::lock_guard<std::mutex> lock(backend_->mutex_);
        if (!open_)
            throw DeviceClosedError();
        backend_->advance_timeline();
        leave_if_rebooting();
        auto &d = live_device();
        if (data.empty())
            return -1;
        if (d.faults.short_writes > 0) {
            --d.faults.short_writes;
            return static_cast<int>(data.size()) - 1;
        }
        Bytes request(data.begin() + 1, data.end());
        request.resize(d.report_len, 0);
        if (d.firmware->refuse_write(request))
            return -1;
        Exchange ex{index_, request, std::nullopt};
        if (d.faults.drop_replies > 0) {
            --d.faults.drop_replies;
        } else {
            ex.reply = d.firmware->handle(request);
            if (ex.reply)
                replies_.push_back(*ex.reply);
        }
        backend_->record(std::move(ex));
        if (d.faults.vanish_after > 0 && --d.faults.vanish_after == 0)
            d.present = false;
        // A rebooting keyboard still gets its reply out, then leaves the bus; a
        // rebooting bootloader sends none and leaves at once.
        if (d.firmware->take_disconnect()) {
            if (d.bootloader)
                backend_->reboot_from_bootloader(index_);
            else
                d.leaving = true;
        }
        return static_cast<int>(data.size());
    }

    Bytes read(size_t length, int) override
    {
        std::lock_guard<std::mutex> lock(backend_->mutex_);
        if (!open_)
            throw DeviceClosedError();
        backend_->advance_timeline();
        live_device();
        if (replies_.empty())
            return {}; // a simulated device answers at once or never
        Bytes r = std::move(replies_.front());
        replies_.pop_front();
        if (replies_.empty())
            leave_if_rebooting();
        if (r.size() > length)
            r.resize(length);
        return r;
    }

    void close() override { open_ = false; }

    // Whether the device is on the bus now: what an enumeration would list.
    bool still_present() override
    {
        std::lock_guard<std::mutex> lock(backend_->mutex_);
        if (!open_)
            return true; // the next use fails as a closed handle
        backend_->advance_timeline();
        return backend_->devices_[index_]->present;
    }

  private:
    void leave_if_rebooting()
    {
        if (!open_)
            return;
        auto &d = *backend_->devices_[index_];
        if (d.leaving) {
            d.leaving = false;
            backend_->reboot_to_bootloader(index_);
        }
    }

    SimBackend::Device &live_device()
    {
        if (!open_)
            throw DeviceClosedError();
        auto &d = *backend_->devices_[index_];
        if (!d.present)
            throw IOError("read error: device disconnected");
        return d;
    }

    std::shared_ptr<SimBackend> backend_;
    size_t index_ = 0;
    bool open_ = false;
    std::deque<Bytes> replies_;
};

namespace
{

std::string dir_of(const std::string &path)
{
    auto slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

constexpr int64_t COUNT_MAX = 0x7FFFFFFF; // fault counters

} // namespace

std::shared_ptr<SimBackend> SimBackend::from_file(const std::string &path)
{
    std::string text;
    try {
        text = read_text_file(path);
    } catch (const std::exception &e) {
        throw ScenarioError("scenario " + path + ": " + e.what());
    }
    Json scenario;
    try {
        scenario = parse_json(text);
    } catch (const std::exception &e) {
        throw ScenarioError("scenario " + path + ": not valid JSON: " + e.what());
    }
    return from_json(scenario, dir_of(path), path);
}

std::shared_ptr<SimBackend> SimBackend::from_json(const Json &scenario, const std::string &base_dir,
                                                  const std::string &name)
{
    try {
        std::shared_ptr<SimBackend> b(new SimBackend());
        b->read_scenario(scenario, base_dir);
        return b;
    } catch (const std::exception &e) {
        throw ScenarioError("scenario " + name + ": " + e.what());
    }
}

void SimBackend::read_scenario(const Json &scenario, const std::string &base_dir)
{
    ScenarioObject top(scenario, "");
    const Json *devices = top.array("devices");
    if (!devices)
        throw ScenarioError("the scenario has no \"devices\" array");
    for (size_t index = 0; index < devices->size(); ++index) {
        ScenarioObject dj((*devices)[index], index_path("devices", index));
        auto d = std::make_unique<Device>();
        const std::string type = dj.text("type", "keyboard");
        if (!has_firmware_factory(type))
            throw ScenarioError(dj.path_of("type") + " is " + value_text(Json(type)) +
                                ", not \"keyboard\" or \"bootloader\"");
        d->bootloader = type == "bootloader";
        d->report_len = d->bootloader ? 64 : 32;
        d->config = (*devices)[index];
        DeviceDesc &desc = d->desc;
        desc.path = dj.text("path", "sim:" + std::to_string(index) + ":" + type);
        desc.vendor_id = static_cast<uint16_t>(dj.whole("vendor_id", 0x5641, 0, 0xFFFF));
        desc.product_id =
            static_cast<uint16_t>(dj.whole("product_id", d->bootloader ? 0x43 : 0x42, 0, 0xFFFF));
        desc.release_number = static_cast<uint16_t>(dj.whole("release_number", 0x0100, 0, 0xFFFF));
        const bool via_only = type == "keyboard" && dj.whole("nolt_protocol", 6, -1, 0x7FFFFFFF) < 0;
        desc.serial_number =
            dj.text("serial_number", d->bootloader ? "kasu:d4f8159c" : (via_only ? "" : "nolt:f64c2b3c"));
        desc.manufacturer_string = dj.text("manufacturer_string", "Lumo");
        desc.product_string = dj.text("product_string", d->bootloader ? "Bootloader" : "Demo");
        desc.usage_page = static_cast<uint16_t>(dj.whole("usage_page", 0xFF60, 0, 0xFFFF));
        desc.usage = static_cast<uint16_t>(dj.whole("usage", 0x61, 0, 0xFFFF));
        if (ScenarioObject *f = dj.object("faults")) {
            d->faults.open_failures = static_cast<int>(f->whole("open_failures", 0, 0, COUNT_MAX));
            d->faults.drop_replies = static_cast<int>(f->whole("drop_replies", 0, 0, COUNT_MAX));
            d->faults.short_writes = static_cast<int>(f->whole("short_writes", 0, 0, COUNT_MAX));
            d->faults.vanish_after = static_cast<int>(f->whole("vanish_after", -1, -1, COUNT_MAX));
        }
        d->present = dj.flag("present", true);
        d->has_uid = dj.get("uid") != nullptr;
        d->uid = dj.whole_u64("uid", 0);
        try {
            d->firmware = make_firmware(type, dj, base_dir);
        } catch (const ScenarioError &) {
            throw;
        } catch (const std::exception &e) {
            throw ScenarioError(dj.path() + ": " + e.what());
        }
        dj.finish();
        devices_.push_back(std::move(d));
    }
    read_timeline(top);
    top.finish();
    created_ms_ = clock::now_ms();
}

void SimBackend::read_timeline(ScenarioObject &top)
{
    const Json *events = top.array("timeline");
    if (!events)
        return;
    for (size_t i = 0; i < events->size(); ++i) {
        ScenarioObject e((*events)[i], index_path("timeline", i));
        TimelineEvent ev;
        const Json *plug = e.get("plug");
        const Json *unplug = e.get("unplug");
        const bool timed = e.get("after_ms") != nullptr;
        e.finish(); // a misspelt member says so before anything seems missing
        if (!timed)
            throw ScenarioError(e.path_of("after_ms") + " is missing");
        ev.after_ms = e.whole("after_ms", 0, 0, std::numeric_limits<int64_t>::max());
        if (!plug == !unplug)
            throw ScenarioError(e.path() + " must have exactly one of \"plug\" and \"unplug\"");
        ev.plug = plug != nullptr;
        const std::string member = e.path_of(ev.plug ? "plug" : "unplug");
        if (devices_.empty())
            throw ScenarioError(member + " is " + value_text(ev.plug ? *plug : *unplug) +
                                ", but the scenario has no devices");
        ev.device = static_cast<size_t>(
            whole_number(ev.plug ? *plug : *unplug, member, 0, static_cast<int64_t>(devices_.size()) - 1));
        timeline_.push_back(ev);
    }
    // Events of the same time keep the order of the file.
    std::stable_sort(timeline_.begin(), timeline_.end(),
                     [](const TimelineEvent &a, const TimelineEvent &b) { return a.after_ms < b.after_ms; });
}

void SimBackend::advance_timeline()
{
    if (next_event_ == timeline_.size())
        return;
    const int64_t elapsed = clock::now_ms() - created_ms_;
    while (next_event_ < timeline_.size() && timeline_[next_event_].after_ms <= elapsed) {
        const TimelineEvent &ev = timeline_[next_event_++];
        if (ev.plug)
            plug_locked(ev.device);
        else
            unplug_locked(ev.device);
    }
}

std::vector<SimBackend::TimelineEvent> SimBackend::timeline() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return timeline_;
}

std::vector<DeviceDesc> SimBackend::enumerate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    advance_timeline();
    std::vector<DeviceDesc> out;
    for (auto &d : devices_)
        if (d->present)
            out.push_back(d->desc);
    return out;
}

std::unique_ptr<HidDevice> SimBackend::device()
{
    return std::make_unique<SimHandle>(shared_from_this());
}

size_t SimBackend::device_count() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return devices_.size();
}

DeviceDesc SimBackend::desc(size_t i) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return devices_.at(i)->desc;
}

Json SimBackend::config(size_t i) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return devices_.at(i)->config;
}

void SimBackend::with_firmware(size_t i, const std::function<void(Firmware &)> &f)
{
    std::lock_guard<std::mutex> lock(mutex_);
    f(*devices_.at(i)->firmware);
}

void SimBackend::record(Exchange ex)
{
    // A session left polling for hours must not grow without bound: past the
    // limit the older half is dropped.
    if (log_.size() >= LOG_LIMIT)
        log_.erase(log_.begin(), log_.begin() + static_cast<std::ptrdiff_t>(LOG_LIMIT / 2));
    log_.push_back(std::move(ex));
}

std::vector<Exchange> SimBackend::exchanges() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return log_;
}

void SimBackend::clear_exchanges()
{
    std::lock_guard<std::mutex> lock(mutex_);
    log_.clear();
}

size_t SimBackend::count_requests(size_t device, const Bytes &prefix) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t n = 0;
    for (const Exchange &e : log_)
        if (e.device == device && e.request.size() >= prefix.size() &&
            std::equal(prefix.begin(), prefix.end(), e.request.begin()))
            ++n;
    return n;
}

void SimBackend::set_faults(size_t i, const Faults &faults)
{
    std::lock_guard<std::mutex> lock(mutex_);
    devices_.at(i)->faults = faults;
}

void SimBackend::unplug(size_t i)
{
    std::lock_guard<std::mutex> lock(mutex_);
    unplug_locked(i);
}

void SimBackend::plug(size_t i)
{
    std::lock_guard<std::mutex> lock(mutex_);
    plug_locked(i);
}

void SimBackend::unplug_locked(size_t i)
{
    devices_.at(i)->present = false;
}

void SimBackend::plug_locked(size_t i)
{
    auto &d = *devices_.at(i);
    if (!d.present)
        d.firmware->power_cycle();
    d.present = true;
}

void SimBackend::reboot_to_bootloader(size_t keyboard)
{
    // The keyboard leaves the bus; a bootloader of the scenario that carries
    // the same UID and is not present yet takes its place.
    auto &kb = *devices_[keyboard];
    kb.present = false;
    kb.leaving = false;
    for (auto &d : devices_) {
        if (d->bootloader && !d->present && kb.has_uid && d->has_uid && d->uid == kb.uid) {
            d->firmware->power_cycle();
            d->present = true;
        }
    }
}

void SimBackend::reboot_from_bootloader(size_t index)
{
    // The bootloader leaves the bus and starts the keyboard of the scenario
    // with the same UID, unless flashing was left unfinished (it then starts
    // itself again) or a fault keeps the keyboard away.
    auto &boot = *devices_[index];
    auto *fw = dynamic_cast<BootloaderFirmware *>(boot.firmware.get());
    if (!fw)
        return;
    if (fw->stays_in_bootloader()) {
        fw->power_cycle();
        return;
    }
    const bool new_image = fw->new_image();
    const bool insecure = fw->insecure_start();
    boot.present = false;
    if (!fw->keyboard_returns())
        return;
    for (auto &d : devices_) {
        if (!d->bootloader && !d->present && boot.has_uid && d->has_uid && d->uid == boot.uid) {
            d->firmware->boot_from_bootloader(new_image, insecure);
            d->present = true;
        }
    }
}

std::map<std::string, size_t> SimBackend::command_counts(size_t device) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    std::map<std::string, size_t> counts;
    for (const Exchange &e : log_)
        if (e.device == device)
            ++counts[command_name(e.request)];
    return counts;
}

std::string command_name(const Bytes &req)
{
    static const std::map<uint8_t, const char *> via = {
        {CMD_VIA_GET_PROTOCOL_VERSION, "CMD_VIA_GET_PROTOCOL_VERSION"},
        {CMD_VIA_GET_KEYBOARD_VALUE, "CMD_VIA_GET_KEYBOARD_VALUE"},
        {CMD_VIA_SET_KEYBOARD_VALUE, "CMD_VIA_SET_KEYBOARD_VALUE"},
        {CMD_VIA_GET_KEYCODE, "CMD_VIA_GET_KEYCODE"},
        {CMD_VIA_SET_KEYCODE, "CMD_VIA_SET_KEYCODE"},
        {CMD_VIA_LIGHTING_SET_VALUE, "CMD_VIA_LIGHTING_SET_VALUE"},
        {CMD_VIA_LIGHTING_GET_VALUE, "CMD_VIA_LIGHTING_GET_VALUE"},
        {CMD_VIA_LIGHTING_SAVE, "CMD_VIA_LIGHTING_SAVE"},
        {CMD_VIA_MACRO_GET_COUNT, "CMD_VIA_MACRO_GET_COUNT"},
        {CMD_VIA_MACRO_GET_BUFFER_SIZE, "CMD_VIA_MACRO_GET_BUFFER_SIZE"},
        {CMD_VIA_MACRO_GET_BUFFER, "CMD_VIA_MACRO_GET_BUFFER"},
        {CMD_VIA_MACRO_SET_BUFFER, "CMD_VIA_MACRO_SET_BUFFER"},
        {CMD_VIA_GET_LAYER_COUNT, "CMD_VIA_GET_LAYER_COUNT"},
        {CMD_VIA_KEYMAP_GET_BUFFER, "CMD_VIA_KEYMAP_GET_BUFFER"},
    };
    static const std::map<uint8_t, const char *> nolt = {
        {CMD_NOLT_GET_KEYBOARD_ID, "CMD_NOLT_GET_KEYBOARD_ID"},
        {CMD_NOLT_GET_SIZE, "CMD_NOLT_GET_SIZE"},
        {CMD_NOLT_GET_DEFINITION, "CMD_NOLT_GET_DEFINITION"},
        {CMD_NOLT_GET_ENCODER, "CMD_NOLT_GET_ENCODER"},
        {CMD_NOLT_SET_ENCODER, "CMD_NOLT_SET_ENCODER"},
        {CMD_NOLT_GET_UNLOCK_STATUS, "CMD_NOLT_GET_UNLOCK_STATUS"},
        {CMD_NOLT_UNLOCK_START, "CMD_NOLT_UNLOCK_START"},
        {CMD_NOLT_UNLOCK_POLL, "CMD_NOLT_UNLOCK_POLL"},
        {CMD_NOLT_LOCK, "CMD_NOLT_LOCK"},
        {CMD_NOLT_QMK_SETTINGS_QUERY, "CMD_NOLT_QMK_SETTINGS_QUERY"},
        {CMD_NOLT_QMK_SETTINGS_GET, "CMD_NOLT_QMK_SETTINGS_GET"},
        {CMD_NOLT_QMK_SETTINGS_SET, "CMD_NOLT_QMK_SETTINGS_SET"},
        {CMD_NOLT_QMK_SETTINGS_RESET, "CMD_NOLT_QMK_SETTINGS_RESET"},
    };
    static const std::map<uint8_t, const char *> dynamic = {
        {DYNAMIC_NOLT_GET_NUMBER_OF_ENTRIES, "DYNAMIC_NOLT_GET_NUMBER_OF_ENTRIES"},
        {DYNAMIC_NOLT_TAP_DANCE_GET, "DYNAMIC_NOLT_TAP_DANCE_GET"},
        {DYNAMIC_NOLT_TAP_DANCE_SET, "DYNAMIC_NOLT_TAP_DANCE_SET"},
        {DYNAMIC_NOLT_COMBO_GET, "DYNAMIC_NOLT_COMBO_GET"},
        {DYNAMIC_NOLT_COMBO_SET, "DYNAMIC_NOLT_COMBO_SET"},
        {DYNAMIC_NOLT_KEY_OVERRIDE_GET, "DYNAMIC_NOLT_KEY_OVERRIDE_GET"},
        {DYNAMIC_NOLT_KEY_OVERRIDE_SET, "DYNAMIC_NOLT_KEY_OVERRIDE_SET"},
        {DYNAMIC_NOLT_ALT_REPEAT_KEY_GET, "DYNAMIC_NOLT_ALT_REPEAT_KEY_GET"},
        {DYNAMIC_NOLT_ALT_REPEAT_KEY_SET, "DYNAMIC_NOLT_ALT_REPEAT_KEY_SET"},
    };
    if (req.empty())
        return "";
    if (req[0] != CMD_VIA_NOLT_PREFIX) {
        auto it = via.find(req[0]);
        return it != via.end() ? it->second : "0x" + hex(req[0], 2);
    }
    if (req.size() >= 3 && req[1] == CMD_NOLT_DYNAMIC_ENTRY_OP) {
        auto it = dynamic.find(req[2]);
        return it != dynamic.end() ? it->second : "0xFE 0x0D 0x" + hex(req[2], 2);
    }
    if (req.size() >= 2) {
        auto it = nolt.find(req[1]);
        if (it != nolt.end())
            return it->second;
        return "0xFE 0x" + hex(req[1], 2);
    }
    return "0xFE";
}

std::shared_ptr<SimBackend> install_from_environment()
{
    const char *path = std::getenv("NOLT_SIMULATOR");
    if (!path || !*path)
        return nullptr;
    auto b = SimBackend::from_file(path);
    hidproxy::set_backend(b);
    return b;
}

} // namespace nolt::sim
