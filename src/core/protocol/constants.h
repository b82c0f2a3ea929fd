// Command vocabulary shared by the program and the simulated firmware: one table per family,
// every value written once.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace nolt
{

// VIA commands: byte 0 of a request.
constexpr uint8_t CMD_VIA_GET_PROTOCOL_VERSION = 0x01;
constexpr uint8_t CMD_VIA_GET_KEYBOARD_VALUE = 0x02;
constexpr uint8_t CMD_VIA_SET_KEYBOARD_VALUE = 0x03;
constexpr uint8_t CMD_VIA_GET_KEYCODE = 0x04; // defined, never sent
constexpr uint8_t CMD_VIA_SET_KEYCODE = 0x05;
constexpr uint8_t CMD_VIA_LIGHTING_SET_VALUE = 0x07;
constexpr uint8_t CMD_VIA_LIGHTING_GET_VALUE = 0x08;
constexpr uint8_t CMD_VIA_LIGHTING_SAVE = 0x09;
constexpr uint8_t CMD_VIA_MACRO_GET_COUNT = 0x0C;
constexpr uint8_t CMD_VIA_MACRO_GET_BUFFER_SIZE = 0x0D;
constexpr uint8_t CMD_VIA_MACRO_GET_BUFFER = 0x0E;
constexpr uint8_t CMD_VIA_MACRO_SET_BUFFER = 0x0F;
constexpr uint8_t CMD_VIA_GET_LAYER_COUNT = 0x11;
constexpr uint8_t CMD_VIA_KEYMAP_GET_BUFFER = 0x12;
constexpr uint8_t CMD_VIA_NOLT_PREFIX = 0xFE;

// Keyboard value ids of CMD_VIA_GET_KEYBOARD_VALUE / CMD_VIA_SET_KEYBOARD_VALUE.
constexpr uint8_t VIA_LAYOUT_OPTIONS = 0x02;
constexpr uint8_t VIA_SWITCH_MATRIX_STATE = 0x03;

// Lighting value ids of CMD_VIA_LIGHTING_GET_VALUE / CMD_VIA_LIGHTING_SET_VALUE.
constexpr uint8_t QMK_BACKLIGHT_BRIGHTNESS = 0x09;
constexpr uint8_t QMK_BACKLIGHT_EFFECT = 0x0A;
constexpr uint8_t NOLTRGB_GET_INFO = 0x40;
constexpr uint8_t NOLTRGB_GET_MODE = 0x41;
constexpr uint8_t NOLTRGB_SET_MODE = 0x41;
constexpr uint8_t NOLTRGB_GET_SUPPORTED = 0x42;
constexpr uint8_t QMK_RGBLIGHT_BRIGHTNESS = 0x80;
constexpr uint8_t QMK_RGBLIGHT_EFFECT = 0x81;
constexpr uint8_t QMK_RGBLIGHT_EFFECT_SPEED = 0x82;
constexpr uint8_t QMK_RGBLIGHT_COLOR = 0x83;

// Nolt sub-commands: byte 1 of a request whose byte 0 is CMD_VIA_NOLT_PREFIX.
constexpr uint8_t CMD_NOLT_GET_KEYBOARD_ID = 0x00;
constexpr uint8_t CMD_NOLT_GET_SIZE = 0x01;
constexpr uint8_t CMD_NOLT_GET_DEFINITION = 0x02;
constexpr uint8_t CMD_NOLT_GET_ENCODER = 0x03;
constexpr uint8_t CMD_NOLT_SET_ENCODER = 0x04;
constexpr uint8_t CMD_NOLT_GET_UNLOCK_STATUS = 0x05;
constexpr uint8_t CMD_NOLT_UNLOCK_START = 0x06;
constexpr uint8_t CMD_NOLT_UNLOCK_POLL = 0x07;
constexpr uint8_t CMD_NOLT_LOCK = 0x08;
constexpr uint8_t CMD_NOLT_QMK_SETTINGS_QUERY = 0x09;
constexpr uint8_t CMD_NOLT_QMK_SETTINGS_GET = 0x0A;
constexpr uint8_t CMD_NOLT_QMK_SETTINGS_SET = 0x0B;
constexpr uint8_t CMD_NOLT_QMK_SETTINGS_RESET = 0x0C;
constexpr uint8_t CMD_NOLT_DYNAMIC_ENTRY_OP = 0x0D;

// Dynamic-entry operations: byte 2 of a CMD_NOLT_DYNAMIC_ENTRY_OP request.
constexpr uint8_t DYNAMIC_NOLT_GET_NUMBER_OF_ENTRIES = 0x00;
constexpr uint8_t DYNAMIC_NOLT_TAP_DANCE_GET = 0x01;
constexpr uint8_t DYNAMIC_NOLT_TAP_DANCE_SET = 0x02;
constexpr uint8_t DYNAMIC_NOLT_COMBO_GET = 0x03;
constexpr uint8_t DYNAMIC_NOLT_COMBO_SET = 0x04;
constexpr uint8_t DYNAMIC_NOLT_KEY_OVERRIDE_GET = 0x05;
constexpr uint8_t DYNAMIC_NOLT_KEY_OVERRIDE_SET = 0x06;
constexpr uint8_t DYNAMIC_NOLT_ALT_REPEAT_KEY_GET = 0x07;
constexpr uint8_t DYNAMIC_NOLT_ALT_REPEAT_KEY_SET = 0x08;

// Largest number of bytes one keymap or macro buffer command moves: a 32-byte message less
// its 4-byte header.
constexpr std::size_t BUFFER_FETCH_CHUNK = 28;

// Most requests one load may spend on the keymap buffer and the encoders. The
// largest real keyboards (32 layers of 6 x 21 keys, a few encoders) need about
// 450; a keyboard that would need more is refused before the first is sent.
constexpr uint64_t MAX_KEYMAP_LOAD_REQUESTS = 4096;

// Protocol versions this program can load; -1 stands for a version that was not read.
constexpr std::array<int, 2> SUPPORTED_VIA_PROTOCOL = {-1, 9};
constexpr std::array<int, 8> SUPPORTED_NOLT_PROTOCOL = {-1, 0, 1, 2, 3, 4, 5, 6};

// First Nolt protocol version that carries each feature.
constexpr int NOLT_PROTOCOL_ADVANCED_MACROS = 2;
constexpr int NOLT_PROTOCOL_MATRIX_TESTER = 3;
constexpr int NOLT_PROTOCOL_DYNAMIC = 4;
constexpr int NOLT_PROTOCOL_QMK_SETTINGS = 4;
constexpr int NOLT_PROTOCOL_EXT_MACROS = 5;
constexpr int NOLT_PROTOCOL_KEY_OVERRIDE = 5;

} // namespace nolt
