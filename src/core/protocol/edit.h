// Edits: every change a user can make to a keyboard, as a value. Applying one
// (Keyboard::apply) is the only way anything is written; it returns the edit
// that puts back what was there before.
#pragma once

#include "core/protocol/dynamic_entries.h"
#include "core/types.h"

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace nolt
{

// One key of one layer.
struct KeyEdit {
    int layer = 0, row = 0, col = 0;
    std::string code;
};

// One direction of one encoder on one layer.
struct EncoderEdit {
    int layer = 0, index = 0, direction = 0;
    std::string code;
};

// The whole options word of the physical layout.
struct LayoutOptionsEdit {
    uint32_t options = 0;
};

// The macro buffer, written from offset 0.
struct MacroBufferEdit {
    Bytes data;
};

struct TapDanceEdit {
    int index = 0;
    TapDanceEntry entry;
};

struct ComboEdit {
    int index = 0;
    ComboEntry entry;
};

struct KeyOverrideEdit {
    int index = 0;
    KeyOverrideEntry entry;
};

struct AltRepeatKeyEdit {
    int index = 0;
    AltRepeatKeyEntry entry;
};

// Firmware settings, written in this order; each one is sent even when equal.
struct SettingsEdit {
    std::vector<std::pair<uint16_t, uint32_t>> values;
};

// Every firmware setting back to the firmware's default.
struct SettingsResetEdit {
};

// The lighting values an edit can change.
enum class LightingValue {
    UnderglowBrightness,
    UnderglowEffect,
    UnderglowEffectSpeed,
    UnderglowColor, // hue, saturation and brightness: a, b, c
    BacklightBrightness,
    BacklightEffect,
    RgbMode,
    RgbSpeed,
    RgbBrightness,
    RgbColor, // hue, saturation and brightness: a, b, c
};

struct LightingEdit {
    LightingValue value = LightingValue::UnderglowBrightness;
    int a = 0, b = 0, c = 0; // the value; the colours take all three
};

using Edit = std::variant<KeyEdit, EncoderEdit, LayoutOptionsEdit, MacroBufferEdit, TapDanceEdit, ComboEdit,
                          KeyOverrideEdit, AltRepeatKeyEdit, SettingsEdit, SettingsResetEdit, LightingEdit>;

// What the user would call a change, for an undo menu: an English text with
// {} where its values go, translated by the window as a whole.
struct StepText {
    std::string templ;
    std::vector<std::string> values;
    // The English text with its values filled in.
    std::string english() const;
};

// Whether the edit puts what a locked keyboard refuses within its reach: the
// bootloader key, or anything in the macro buffer. The caller runs the unlock
// before applying such an edit; the core never waits for a person.
bool needs_unlock(const Edit &edit);

bool operator==(const KeyEdit &a, const KeyEdit &b);
bool operator==(const EncoderEdit &a, const EncoderEdit &b);
bool operator==(const LayoutOptionsEdit &a, const LayoutOptionsEdit &b);
bool operator==(const MacroBufferEdit &a, const MacroBufferEdit &b);
bool operator==(const TapDanceEdit &a, const TapDanceEdit &b);
bool operator==(const ComboEdit &a, const ComboEdit &b);
bool operator==(const KeyOverrideEdit &a, const KeyOverrideEdit &b);
bool operator==(const AltRepeatKeyEdit &a, const AltRepeatKeyEdit &b);
bool operator==(const SettingsEdit &a, const SettingsEdit &b);
bool operator==(const SettingsResetEdit &a, const SettingsResetEdit &b);
bool operator==(const LightingEdit &a, const LightingEdit &b);

} // namespace nolt
