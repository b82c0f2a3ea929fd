#include "core/protocol/keyboard_report.h"

#include "core/device/nolt_device.h"
#include "core/format.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"

namespace nolt
{
namespace
{

// "yes" when the keyboard speaks at least `version`, else the reason it does not.
std::string yes_from(const Keyboard &kb, int version)
{
    return kb.nolt_protocol >= version ? "yes" : want_min_nolt_fw(kb, version);
}

// The entry count when the keyboard has any, else the reason it has none.
std::string count_from(const Keyboard &kb, int count, int version)
{
    return count > 0 ? std::to_string(count) : want_min_nolt_fw(kb, version);
}

std::string feature(const Keyboard &kb, const char *name)
{
    return kb.supported_features.count(name) ? "yes" : want_min_nolt_fw(kb, NOLT_PROTOCOL_DYNAMIC);
}

std::string settings_line(const Keyboard &kb)
{
    if (kb.nolt_protocol < NOLT_PROTOCOL_QMK_SETTINGS)
        return want_min_nolt_fw(kb, NOLT_PROTOCOL_QMK_SETTINGS);
    return kb.supported_settings.empty() ? "disabled in firmware" : "yes";
}

} // namespace

std::string want_min_nolt_fw(const Keyboard &kb, int version)
{
    if (kb.sideload)
        return "unsupported - sideloaded keyboard";
    if (kb.nolt_protocol < 0)
        return "unsupported - VIA keyboard";
    if (kb.nolt_protocol < version)
        return "unsupported - Nolt firmware too old";
    return "unsupported - disabled in firmware";
}

std::string keyboard_id_line(const Keyboard &kb)
{
    // Eight digits at least, the sign counted among them, as the firmware's
    // tools print IDs.
    const std::string id = kb.keyboard_id ? hex(*kb.keyboard_id, 8) : "-" + hex(1, 7);
    return "Nolt keyboard ID: " + id;
}

std::vector<std::string> about_keyboard_report(const NoltDevice &device, const Keyboard &kb)
{
    const DeviceDesc &d = device.desc;
    std::vector<std::string> lines = {
        format("Manufacturer: {}", d.manufacturer_string),
        format("Product: {}", d.product_string),
        format("VID: {:04X}", d.vendor_id),
        format("PID: {:04X}", d.product_id),
        format("Device: {}", d.path),
        "",
    };
    if (kb.sideload) {
        lines.insert(lines.end(), {"Sideloaded JSON, Nolt functionality is disabled", ""});
    } else if (kb.nolt_protocol < 0) {
        lines.insert(lines.end(), {"VIA keyboard, Nolt functionality is disabled", ""});
    }
    lines.insert(lines.end(),
                 {
                     format("VIA protocol: {}", kb.via_protocol),
                     format("Nolt protocol: {}", kb.nolt_protocol),
                     keyboard_id_line(kb),
                     "",
                     format("Macro entries: {}", kb.macro_count),
                     format("Macro memory: {} bytes", kb.macro_memory),
                     "Macro delays: " + yes_from(kb, NOLT_PROTOCOL_ADVANCED_MACROS),
                     "Complex (2-byte) macro keycodes: " + yes_from(kb, NOLT_PROTOCOL_EXT_MACROS),
                     "",
                     "Tap Dance entries: " + count_from(kb, kb.tap_dance_count, NOLT_PROTOCOL_DYNAMIC),
                     "Combo entries: " + count_from(kb, kb.combo_count, NOLT_PROTOCOL_DYNAMIC),
                     "Key Override entries: " + count_from(kb, kb.key_override_count, NOLT_PROTOCOL_KEY_OVERRIDE),
                     "Alt Repeat Key entries: " +
                         count_from(kb, kb.alt_repeat_key_count, NOLT_PROTOCOL_KEY_OVERRIDE),
                     "Caps Word: " + feature(kb, "caps_word"),
                     "Layer Lock: " + feature(kb, "layer_lock"),
                     "",
                     "QMK Settings: " + settings_line(kb),
                 });
    return lines;
}

std::string about_keyboard_title(const NoltDevice &device)
{
    return format("About {}", device.title());
}

} // namespace nolt
