// Keyboard: the in-memory image of one opened keyboard and the only way to
// change it. Loading reads the definition, layers, keymap, encoders and layout
// options; every set operation sends nothing when the value is unchanged.
#pragma once

#include "core/keycodes/keycode.h"
#include "core/kle/kle_serial.h"
#include "core/protocol/base_protocol.h"
#include "core/protocol/dynamic.h"
#include "core/protocol/edit.h"
#include "core/protocol/layout_file.h"
#include "core/protocol/layout_options.h"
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

// Lets tests put a keyboard into a state without a device behind it.
struct KeyboardTestAccess;

class Keyboard : public ProtocolMacro,
                 public ProtocolLighting,
                 public ProtocolSettings,
                 public ProtocolDynamic
{
    friend struct KeyboardTestAccess;

  public:
    using Position = KeymapPosition;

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

    // --- the one road by which anything reaches the keyboard ---

    // Sends the edit, updates the image from what the keyboard took and tells
    // the listeners; returns the edit that puts back what was there before.
    // An edit that changes nothing sends nothing (settings are always sent, the
    // macro buffer whenever it is not empty). A failed send leaves the image as
    // the keyboard has it and tells nobody.
    Edit apply(const Edit &edit);
    // Whether the caller must run the unlock before applying this edit: it
    // would put the bootloader key or macro contents on the keyboard.
    bool needs_unlock(const Edit &edit) const;

    // Called after every applied edit that changed the image, with the edit
    // that puts it back and the step it belongs to (0 outside any step).
    using EditListener =
        std::function<void(const Edit &edit, const Edit &inverse, uint64_t step, const StepText &text)>;
    int add_edit_listener(EditListener listener);
    void remove_edit_listener(int id);

    // Marks the edits applied while it lives as one change of the user's (a
    // whole restore, a slider drag): an undo history takes them back as one.
    // Nested steps join the outermost one and keep its text.
    class Step
    {
      public:
        Step(Keyboard &keyboard, StepText text);
        ~Step();
        Step(const Step &) = delete;
        Step &operator=(const Step &) = delete;

      private:
        Keyboard &keyboard_;
    };

    // Thin names over apply().
    void set_key(int layer, int row, int col, const std::string &code);
    void set_encoder(int layer, int index, int direction, const std::string &code);
    void set_layout_options(uint32_t options);
    // Writes `data` from offset 0; the buffer's last byte is written 0 too:
    // firmware plays no macro while it is not.
    void set_macro(const Bytes &data);
    void tap_dance_set(int index, const TapDanceEntry &entry);
    void combo_set(int index, const ComboEntry &entry);
    void key_override_set(int index, const KeyOverrideEntry &entry);
    void alt_repeat_key_set(int index, const AltRepeatKeyEntry &entry);
    // Sends the value, stores it once sent and returns the reply's status byte.
    int qmk_settings_set(uint16_t qsid, uint32_t value);
    // Puts every setting back to the firmware's default and reads them again.
    void qmk_settings_reset();
    void set_qmk_rgblight_brightness(int value);
    void set_qmk_rgblight_effect(int index);
    void set_qmk_rgblight_effect_speed(int value);
    // Sends the brightness first, then hue and saturation.
    void set_qmk_rgblight_color(int h, int s, int v);
    void set_qmk_backlight_brightness(int value);
    void set_qmk_backlight_effect(int value);
    void set_noltrgb_mode(int id);
    void set_noltrgb_speed(int value);
    void set_noltrgb_brightness(int value);
    void set_noltrgb_color(int h, int s, int v);
    // Stores the current lighting in the keyboard's persistent memory.
    virtual void save_rgb();

    // Writes macros taken from a layout file; nothing when they are the keyboard's.
    // Macros that do not fit the buffer fail before anything is sent; delays
    // and macros this keyboard cannot play are left out with a warning.
    void restore_macros(const Json &value);
    // Write saved forms of the entry tables: element i goes to entry i while i
    // is below the count; later elements are ignored and entries past the
    // list's end stay as they are. The whole list is checked before anything
    // is written; a malformed element fails naming it.
    void restore_tap_dance(const Json &list);
    void restore_combo(const Json &list);
    void restore_key_override(const Json &list);
    void restore_alt_repeat_key(const Json &list);
    // Writes each member of a saved form whose qsid the schema knows, in the
    // form's order (always sent, even when equal); other members are skipped.
    void restore_settings(const Json &saved);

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

    // The physical-layout options the definition declares; their choices are
    // the image's options word.
    const LayoutOptions &layout_option_set() const { return layout_option_set_; }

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
    std::optional<Json> layout_labels;
    bool kasu = false;
    std::optional<Json> custom_keycodes;
    std::optional<std::string> midi;

  protected:
    // The definition's "lighting" member.
    std::string declared_lighting() const override;
    // Sends one edit and updates the image; false when it changed nothing.
    // The offline keyboard keeps its edits in memory instead.
    virtual bool write(const Edit &edit);
    // The edit that puts back what the image holds where `edit` writes; fails
    // as the write would for a position or index the keyboard lacks.
    Edit inverse_of(const Edit &edit) const;
    // The compressed definition as the keyboard serves it, size-checked.
    Bytes fetch_definition();
    // Reads the definition's members and annotates the keys of its layout.
    void apply_definition(const Json &def);

  private:
    bool write_lighting(const LightingEdit &edit);

    LayoutOptions layout_option_set_;
    std::map<int, EditListener> listeners_;
    int next_listener_ = 0;
    // The step now open: its id (0 for none), nesting depth and text.
    uint64_t open_step_ = 0, next_step_ = 1;
    int step_depth_ = 0;
    StepText step_text_;
    int last_settings_status_ = -1;
};

// Installs the loaders through which the device objects create and load their
// Keyboard. Called once by each entry point.
void install_protocol();

} // namespace nolt
