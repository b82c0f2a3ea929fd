// Keyboard: the in-memory image of one opened keyboard and the only way to
// change it. Loading reads the definition, layers, keymap, encoders and layout
// options; every set operation sends nothing when the value is unchanged.
#pragma once

#include "core/keycodes/keycode.h"
#include "core/kle/kle_serial.h"
#include "core/protocol/base_protocol.h"
#include "core/protocol/dynamic.h"
#include "core/protocol/layout_file.h"
#include "core/protocol/lighting.h"
#include "core/protocol/macro.h"
#include "core/protocol/settings.h"
#include "core/types.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace nolt
{

// The keyboard speaks a protocol version this program does not support.
class ProtocolError : public std::runtime_error
{
  public:
    ProtocolError(int64_t via_protocol, int64_t nolt_protocol);
    int64_t via_protocol, nolt_protocol;
};

// Limits far above any real definition, so that a device reporting an absurd
// size cannot make the program fetch for hours or allocate gigabytes. The
// largest published definition is 13 KB of text; a few kilobytes of LZMA can
// unpack into megabytes, and parsing costs about 40 bytes of memory per byte.
constexpr uint32_t MAX_COMPRESSED_DEFINITION = 2u << 20; // bytes read from the keyboard
constexpr size_t MAX_DECOMPRESSED_DEFINITION = 1u << 20; // bytes of JSON text

// Decompresses a definition in the xz or the LZMA-alone container (detected
// from the data); fails on corrupt, truncated or oversized data.
std::string decompress_definition(const Bytes &compressed);

// Parses definition text; the error names what is wrong.
Json parse_definition(const std::string &text);

class Keyboard;
// Called before "QK_BOOT" or the macro buffer is written, to make sure the
// keyboard is unlocked; it throws to stop the write. The GUI installs the
// unlock dialog here.
using UnlockHook = std::function<void(Keyboard &)>;

class Keyboard : public ProtocolMacro,
                 public ProtocolLighting,
                 public ProtocolSettings,
                 public ProtocolDynamic
{
  public:
    using Position = std::tuple<int, int, int>; // (layer, row, column) or (layer, encoder, direction)

    explicit Keyboard(HidDevice *dev, UsbSend usb_send = default_usb_send);

    // Loads everything; sideload_json is a definition to use instead of the keyboard's own.
    // Order: definition, layers, macro count and size, lighting, dynamic-entry
    // counts and features, settings, keycodes, keymap, macro buffer, dynamic-entry tables.
    virtual void reload(const Json *sideload_json = nullptr);
    virtual void reload_layers();
    virtual void reload_via_protocol();
    void check_protocol_version();
    virtual void reload_layout(const Json *sideload_json = nullptr);
    virtual void reload_keymap();

    virtual void set_key(int layer, int row, int col, const std::string &code);
    virtual void set_encoder(int layer, int index, int direction, const std::string &code);
    virtual void set_layout_options(uint32_t options);
    // Reboots the keyboard into its bootloader and closes the handle. A keyboard
    // whose firmware answers that it has no such command stays open, and the
    // reset fails with a runtime error saying so.
    virtual void reset();
    // Whether the keyboard can reboot into its bootloader: only the Nolt
    // extension offers that; QMK's VIA commands alone do not.
    bool can_reboot_to_bootloader() const { return nolt_protocol >= 0; }
    // The 8 UID bytes exactly as the reply carries them.
    virtual Bytes get_uid();

    // Lock state. A keyboard without the Nolt protocol sends nothing and answers
    // as unlocked, with no unlock in progress and no keys to hold.
    virtual int get_unlock_status(int retries = 20);
    virtual int get_unlock_in_progress();
    // The (row, column) pairs the keyboard asks to hold, in order.
    virtual std::vector<std::pair<int, int>> get_unlock_keys();
    virtual void unlock_start();
    // The whole poll reply: byte 0 is 1 once unlocked, byte 2 the counter still to go.
    virtual Bytes unlock_poll();
    virtual void lock();
    // The switch-matrix state reply (3 attempts); none without the VIA protocol.
    virtual std::optional<Bytes> matrix_poll();

    // The saved layout file's bytes, and its restore (layout_file.h).
    std::string save_layout() const;
    RestoreReport restore_layout(const std::string &data, bool dry_run = false);

    // What the keycode registry needs to rebuild this keyboard's keycodes.
    virtual KeycodeKeyboardInfo keycode_info() const;

    // The unlock hook of new keyboards (process-wide; the GUI sets it once).
    static void set_default_unlock_hook(UnlockHook hook);
    UnlockHook unlock_hook;

    Json definition;                     // null until loaded
    bool sideload = false;               // the definition was handed in
    int via_protocol = -1;               // -1 when not read
    std::optional<uint64_t> keyboard_id; // none (-1 in files) when not read
    int rows = 0, cols = 0, layers = 0;
    std::vector<kle::Key> keys;              // matrix keys, in definition order
    std::vector<kle::Key> encoders;          // encoder arrows, in definition order
    std::vector<std::pair<int, int>> rowcol; // matrix positions in order of first appearance
    std::vector<int> encoderpos;             // encoder indices in order of first appearance
    int encoder_count = 0;                   // one more than the highest index seen; only grows
    std::map<Position, std::string> layout;  // keycode strings
    std::map<Position, std::string> encoder_layout;
    std::optional<Json> layout_labels;
    int64_t layout_options = -1; // -1: no layout options
    bool kasu = false;
    std::optional<Json> custom_keycodes;
    std::optional<std::string> midi;

  protected:
    // The definition's "lighting" member.
    std::string declared_lighting() const override;
    void unlock_for_macro_write() override;
    void unlock_for_entry_write() override;
    // The compressed definition as the keyboard serves it, size-checked.
    Bytes fetch_definition();
    // Reads the definition's members and annotates the keys of its layout.
    void apply_definition(const Json &def);
};

// Installs the loaders through which the device objects create and load their
// Keyboard. Called once by each entry point.
void install_protocol();

} // namespace nolt
