// The common base of the feature parts that make up Keyboard: the message
// exchange, the fields every part may use, and the fetch loops they share.
#pragma once

#include "core/device/hid.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_image.h"
#include "core/protocol/wire.h"
#include "core/types.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace nolt
{

// The message exchange: hid_send for a real keyboard; the offline keyboard puts
// a function in its place that always fails. dev may be null.
using UsbSend = std::function<Bytes(HidDevice *dev, const Bytes &msg, int retries)>;

// hid_send on an open handle; fails plainly when there is none.
Bytes default_usb_send(HidDevice *dev, const Bytes &msg, int retries);

// Field widths in bytes of one dynamic-entry record, in record order.
using RecordLayout = std::vector<size_t>;
// The decoded fields of one record (little-endian on the wire).
using Record = std::vector<uint32_t>;

class BaseProtocol
{
  public:
    virtual ~BaseProtocol() = default;

    int64_t nolt_protocol = -1; // -1 when not read; a 32-bit value on the wire
    UsbSend usb_send = default_usb_send;
    HidDevice *dev = nullptr;    // owned by the device object, not by the keyboard
    uint64_t exchange_count = 0; // messages exchanged through send()

    // Entries 0 to count - 1 of one dynamic-entry table; a non-zero status
    // byte ends the whole fetch with an error naming the index.
    std::vector<Record> _retrieve_dynamic_entries(uint8_t op, int count, const RecordLayout &layout);

    // The keycode set this keyboard offers, made by its load: its keymap,
    // encoders, macros and entries are read and written with these numbers.
    // Before a load, the selected set.
    const KeycodeSet &keycodes() const { return keycode_set_ ? *keycode_set_ : selected_keycode_set(); }
    const KeycodeSetPtr &keycode_set() const { return keycode_set_; }

    // What the keyboard holds, as last read or written.
    const KeyboardImage &image() const { return image_; }

  protected:
    KeycodeSetPtr keycode_set_;
    // Filled by the reads of each part; changed otherwise only by applying edits.
    KeyboardImage image_;

    // One exchange through usb_send; 20 attempts unless the command says otherwise.
    Bytes send(const Bytes &msg, int retries = 20);
    // Reads `size` bytes of a keymap or macro buffer in pieces of at most 28.
    Bytes read_buffer(uint8_t command, size_t size);
};

} // namespace nolt
