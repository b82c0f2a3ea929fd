// A simulated keyboard on the simulated bus, driven through a HID handle the
// way the program drives a real one.
#pragma once

#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace nolt::sim::testing
{

// A small keyboard every test can reason about: 3 layers of a 2 x 10 matrix
// (10 columns span two matrix bytes per row) and two encoders.
inline Json small_definition()
{
    return Json::parse(R"({"name": "Test Pad", "matrix": {"rows": 2, "cols": 10},
        "lighting": "qmk_backlight_rgblight",
        "layouts": {"labels": ["Split"], "keymap": [
            ["0,0", "0,1", "0,2", "0,3", "0,4", "0,5", "0,6", "0,7", "0,8", "0,9"],
            ["1,0", "1,1", "1,2", "1,3", "1,4", "1,5", "1,6", "1,7", "1,8", "1,9\n\n\n0,1"],
            ["0,0\n\n\n\n\n\n\n\n\ne", "0,1\n\n\n\n\n\n\n\n\ne", "1,0\n\n\n\n\n\n\n\n\ne", "1,1\n\n\n\n\n\n\n\n\ne"]]}})");
}

// The keyboard device of the tests, with `overlay` merged over it (a JSON merge patch).
inline Json keyboard_device(const Json &overlay = Json::object())
{
    Json d = {{"type", "keyboard"},
              {"definition", small_definition()},
              {"uid", "0x1122334455667788"},
              {"layers", 3},
              {"locked", false},
              {"definition_preset", 0}};
    d.merge_patch(overlay);
    return d;
}

class SimKeyboard
{
  public:
    explicit SimKeyboard(const Json &overlay = Json::object())
        : SimKeyboard(Json{{"devices", Json::array({keyboard_device(overlay)})}}, 0)
    {
    }
    SimKeyboard(const Json &scenario, size_t device) : index_(device)
    {
        backend = SimBackend::from_json(scenario, NOLT_FIXTURES);
        dev = backend->device();
        dev->open_path(backend->desc(device).path);
    }

    // One exchange: the message zero-padded to 32 bytes after report ID 0; the
    // reply, or nothing when the device did not answer.
    Bytes send(Bytes msg)
    {
        msg.resize(32, 0);
        msg.insert(msg.begin(), 0);
        dev->write(msg);
        return dev->read(32, 0);
    }

    KeyboardFirmware &firmware()
    {
        KeyboardFirmware *fw = nullptr;
        backend->with_firmware(index_, [&](Firmware &f) { fw = dynamic_cast<KeyboardFirmware *>(&f); });
        if (!fw)
            throw std::logic_error("not a keyboard");
        return *fw;
    }

    std::shared_ptr<SimBackend> backend;
    std::unique_ptr<HidDevice> dev;

  private:
    size_t index_;
};

inline Bytes slice(const Bytes &b, size_t from, size_t n)
{
    return Bytes(b.begin() + from, b.begin() + from + n);
}

// The definition downloaded block by block, as the program does it.
inline Bytes download_definition(const std::function<Bytes(Bytes)> &send)
{
    Bytes size_reply = send({0xFE, 0x01});
    uint32_t size = size_reply[0] | size_reply[1] << 8 | size_reply[2] << 16 | uint32_t(size_reply[3]) << 24;
    Bytes out;
    for (uint32_t block = 0; size > 0; ++block) {
        Bytes reply = send(
            {0xFE, 0x02, uint8_t(block), uint8_t(block >> 8), uint8_t(block >> 16), uint8_t(block >> 24)});
        const uint32_t take = size < 32 ? size : 32;
        out.insert(out.end(), reply.begin(), reply.begin() + take);
        size -= take;
    }
    return out;
}

// The keycode the keyboard holds at one position, as its two reply bytes.
inline Bytes keycode_at(SimKeyboard &kb, uint8_t layer, uint8_t row, uint8_t col)
{
    return slice(kb.send({0x04, layer, row, col}), 4, 2);
}

} // namespace nolt::sim::testing
