#include "core/protocol/lighting.h"

#include "core/error.h"
#include "core/format.h"
#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/protocol/wire.h"

#include <algorithm>
#include <stdexcept>

namespace nolt
{

const std::vector<QmkRgblightEffect> QMK_RGBLIGHT_EFFECTS = {
    {0, "All Off", false},          {1, "Solid Color", true},       {2, "Breathing 1", true},
    {3, "Breathing 2", true},       {4, "Breathing 3", true},       {5, "Breathing 4", true},
    {6, "Rainbow Mood 1", false},   {7, "Rainbow Mood 2", false},   {8, "Rainbow Mood 3", false},
    {9, "Rainbow Swirl 1", false},  {10, "Rainbow Swirl 2", false}, {11, "Rainbow Swirl 3", false},
    {12, "Rainbow Swirl 4", false}, {13, "Rainbow Swirl 5", false}, {14, "Rainbow Swirl 6", false},
    {15, "Snake 1", true},          {16, "Snake 2", true},          {17, "Snake 3", true},
    {18, "Snake 4", true},          {19, "Snake 5", true},          {20, "Snake 6", true},
    {21, "Knight 1", true},         {22, "Knight 2", true},         {23, "Knight 3", true},
    {24, "Christmas", true},        {25, "Gradient 1", true},       {26, "Gradient 2", true},
    {27, "Gradient 3", true},       {28, "Gradient 4", true},       {29, "Gradient 5", true},
    {30, "Gradient 6", true},       {31, "Gradient 7", true},       {32, "Gradient 8", true},
    {33, "Gradient 9", true},       {34, "Gradient 10", true},      {35, "RGB Test", true},
    {36, "Alternating", true},
};

const std::vector<NoltRGBEffect> NOLTRGB_EFFECTS = {
    {0, "Disable"},
    {1, "Direct Control"},
    {2, "Solid Color"},
    {3, "Alphas Mods"},
    {4, "Gradient Up Down"},
    {5, "Gradient Left Right"},
    {6, "Breathing"},
    {7, "Band Sat"},
    {8, "Band Val"},
    {9, "Band Pinwheel Sat"},
    {10, "Band Pinwheel Val"},
    {11, "Band Spiral Sat"},
    {12, "Band Spiral Val"},
    {13, "Cycle All"},
    {14, "Cycle Left Right"},
    {15, "Cycle Up Down"},
    {16, "Rainbow Moving Chevron"},
    {17, "Cycle Out In"},
    {18, "Cycle Out In Dual"},
    {19, "Cycle Pinwheel"},
    {20, "Cycle Spiral"},
    {21, "Dual Beacon"},
    {22, "Rainbow Beacon"},
    {23, "Rainbow Pinwheels"},
    {24, "Raindrops"},
    {25, "Jellybean Raindrops"},
    {26, "Hue Breathing"},
    {27, "Hue Pendulum"},
    {28, "Hue Wave"},
    {29, "Typing Heatmap"},
    {30, "Digital Rain"},
    {31, "Solid Reactive Simple"},
    {32, "Solid Reactive"},
    {33, "Solid Reactive Wide"},
    {34, "Solid Reactive Multiwide"},
    {35, "Solid Reactive Cross"},
    {36, "Solid Reactive Multicross"},
    {37, "Solid Reactive Nexus"},
    {38, "Solid Reactive Multinexus"},
    {39, "Splash"},
    {40, "Multisplash"},
    {41, "Solid Splash"},
    {42, "Solid Multisplash"},
    {43, "Pixel Rain"},
    {44, "Pixel Fractal"},
};

void ProtocolLighting::set_lighting_systems(const std::string &lighting)
{
    lighting_qmk_rgblight = lighting == "qmk_rgblight" || lighting == "qmk_backlight_rgblight";
    lighting_qmk_backlight = lighting == "qmk_backlight" || lighting == "qmk_backlight_rgblight";
    lighting_noltrgb = lighting == "noltrgb";
}

void ProtocolLighting::reload_persistent_rgb()
{
    set_lighting_systems(declared_lighting());
    if (!lighting_noltrgb)
        return;

    const Bytes info = send({CMD_VIA_LIGHTING_GET_VALUE, NOLTRGB_GET_INFO});
    rgb_version = static_cast<int>(get_le(info, 2, 2));
    if (rgb_version != NOLTRGB_PROTOCOL_VERSION)
        throw Error(ErrorKind::RgbProtocol, texts(rgb_version));
    rgb_maximum_brightness = static_cast<int>(get_le(info, 4, 1));

    rgb_supported_effects = {0};
    uint32_t max_id = 0;
    int pages = 0;
    while (max_id < 0xFFFF) {
        if (pages == NOLTRGB_MAX_SUPPORTED_PAGES) {
            log::warning(format("the keyboard did not end its list of RGB effects after {} pages; "
                                "using the {} effects read so far",
                                pages, rgb_supported_effects.size()));
            break;
        }
        ++pages;
        Bytes req{CMD_VIA_LIGHTING_GET_VALUE, NOLTRGB_GET_SUPPORTED};
        put_le16(req, max_id);
        const Bytes reply = send(req, 1);
        for (size_t at = 2; at + 1 < 32; at += 2) {
            const auto id = static_cast<uint32_t>(get_le(reply, at, 2));
            if (id != 0xFFFF)
                rgb_supported_effects.insert(static_cast<int>(id));
            max_id = std::max(max_id, id);
        }
    }
}

void ProtocolLighting::reload_rgb()
{
    auto get = [&](uint8_t id) { return send({CMD_VIA_LIGHTING_GET_VALUE, id}); };
    if (lighting_qmk_rgblight) {
        image_.underglow_brightness = static_cast<int>(get_le(get(QMK_RGBLIGHT_BRIGHTNESS), 2, 1));
        image_.underglow_effect = static_cast<int>(get_le(get(QMK_RGBLIGHT_EFFECT), 2, 1));
        image_.underglow_effect_speed = static_cast<int>(get_le(get(QMK_RGBLIGHT_EFFECT_SPEED), 2, 1));
        const Bytes color = get(QMK_RGBLIGHT_COLOR);
        image_.underglow_color = {static_cast<int>(get_le(color, 2, 1)),
                                  static_cast<int>(get_le(color, 3, 1))};
    }
    if (lighting_qmk_backlight) {
        image_.backlight_brightness = static_cast<int>(get_le(get(QMK_BACKLIGHT_BRIGHTNESS), 2, 1));
        image_.backlight_effect = static_cast<int>(get_le(get(QMK_BACKLIGHT_EFFECT), 2, 1));
    }
    if (lighting_noltrgb) {
        const Bytes mode = get(NOLTRGB_GET_MODE);
        image_.rgb_mode = static_cast<int>(get_le(mode, 2, 2));
        image_.rgb_speed = static_cast<int>(get_le(mode, 4, 1));
        image_.rgb_hsv = {static_cast<int>(get_le(mode, 5, 1)), static_cast<int>(get_le(mode, 6, 1)),
                          static_cast<int>(get_le(mode, 7, 1))};
    }
}

Json ProtocolLighting::lighting_json() const
{
    Json o = Json::object();
    o["qmk_rgblight"] = lighting_qmk_rgblight;
    o["qmk_backlight"] = lighting_qmk_backlight;
    o["noltrgb"] = lighting_noltrgb;
    if (lighting_qmk_rgblight)
        o["underglow"] = {{"brightness", image_.underglow_brightness},
                          {"effect", image_.underglow_effect},
                          {"effect_speed", image_.underglow_effect_speed},
                          {"hue", image_.underglow_color.first},
                          {"saturation", image_.underglow_color.second}};
    if (lighting_qmk_backlight)
        o["backlight"] = {{"brightness", image_.backlight_brightness}, {"effect", image_.backlight_effect}};
    if (lighting_noltrgb)
        o["noltrgb_state"] = {
            {"version", rgb_version},
            {"maximum_brightness", rgb_maximum_brightness},
            {"supported_effects", rgb_supported_effects},
            {"mode", image_.rgb_mode},
            {"speed", image_.rgb_speed},
            {"hsv", {std::get<0>(image_.rgb_hsv), std::get<1>(image_.rgb_hsv), std::get<2>(image_.rgb_hsv)}}};
    return o;
}

} // namespace nolt
