// ProtocolDynamic, the part of Keyboard that reads the four dynamic-entry
// tables and the firmware feature flags that come with their counts.
#pragma once

#include "core/protocol/base_protocol.h"
#include "core/protocol/dynamic_entries.h"
#include "core/types.h"

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace nolt
{

// The dynamic-entry part of Keyboard: the counts, the feature flags, the reads
// of the four tables and the checks of their saved forms.
class ProtocolDynamic : public virtual BaseProtocol
{
  public:
    int tap_dance_count = 0; // each one byte on the wire
    int combo_count = 0;
    int key_override_count = 0;
    int alt_repeat_key_count = 0;
    // "caps_word", "layer_lock", "persistent_default_layer", "repeat_key".
    std::set<std::string> supported_features;

    // The counts and feature flags; below protocol 4 nothing is sent and all is empty.
    virtual void reload_dynamic();
    // Every entry of one table; a failed read leaves that table empty and fails.
    void reload_tap_dance();
    void reload_combo();
    void reload_key_override();
    void reload_alt_repeat_key();

    // The entry in memory; an index outside the table fails.
    const TapDanceEntry &tap_dance_get(int index) const;
    const ComboEntry &combo_get(int index) const;
    const KeyOverrideEntry &key_override_get(int index) const;
    const AltRepeatKeyEntry &alt_repeat_key_get(int index) const;

    // The saved forms of each table, one element per entry.
    Json save_tap_dance() const;
    Json save_combo() const;
    Json save_key_override() const;
    Json save_alt_repeat_key() const;

    // The entries a saved list writes: element i for each i below the count
    // (later elements are not read). A malformed one fails naming its index;
    // nothing is sent, so a whole file can be checked first.
    std::vector<TapDanceEntry> check_tap_dance(const Json &list) const;
    std::vector<ComboEntry> check_combo(const Json &list) const;
    std::vector<KeyOverrideEntry> check_key_override(const Json &list) const;
    std::vector<AltRepeatKeyEntry> check_alt_repeat_key(const Json &list) const;
};

} // namespace nolt
