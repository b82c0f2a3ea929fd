// Lighting: which of the three lighting systems (QMK underglow, QMK backlight,
// NoltRGB per-key RGB) a keyboard declares, their effect tables, and
// ProtocolLighting, the part of Keyboard that reads, changes and saves them.
#pragma once

#include "core/protocol/base_protocol.h"

#include <cstdint>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace nolt
{

struct QmkRgblightEffect {
    int idx;
    const char *name;
    bool color_picker; // whether the effect uses the chosen colour
};

struct NoltRGBEffect {
    int idx;
    const char *name;
};

// Underglow effects; the id is also the index in the effect selector.
extern const std::vector<QmkRgblightEffect> QMK_RGBLIGHT_EFFECTS;
// NoltRGB effects in the keyboard's numbering.
extern const std::vector<NoltRGBEffect> NOLTRGB_EFFECTS;

// The only NoltRGB protocol version this program speaks.
constexpr int NOLTRGB_PROTOCOL_VERSION = 1;
// The supported-effects read brings 15 ids a page: a keyboard that never ends
// its list is given up on after as many pages as could hold distinct ids.
constexpr int NOLTRGB_MAX_SUPPORTED_PAGES = (0xFFFF + 14) / 15;

class ProtocolLighting : public virtual BaseProtocol
{
  public:
    // Lighting systems the definition declares, and what NoltRGB reports (-1: not read).
    bool lighting_qmk_rgblight = false;
    bool lighting_qmk_backlight = false;
    bool lighting_noltrgb = false;
    int rgb_version = -1;
    int rgb_maximum_brightness = -1;
    std::set<int> rgb_supported_effects;

    // Sets the three flags from a definition's "lighting" value.
    void set_lighting_systems(const std::string &lighting);

    // Once per load: the systems, the NoltRGB version and its supported effects.
    virtual void reload_persistent_rgb();
    // The current values of every declared system.
    virtual void reload_rgb();

    // Everything above as one object (nolt-cli dump).
    Json lighting_json() const;

  protected:
    // The definition's "lighting" value; "" when it has none.
    virtual std::string declared_lighting() const { return {}; }
    // Sends one lighting change. The offline keyboard keeps the change in memory only.
    virtual void send_lighting(const Bytes &msg, int retries);
};

} // namespace nolt
