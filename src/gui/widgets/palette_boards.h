// The boards of the keycode palette: full-size, tenkeyless and compact boards
// in ANSI and ISO/JIS shape, and the modifier grids, as KLE row lists whose
// legends are keycode names.
#pragma once

namespace nolt::palette_boards
{

extern const char ANSI_100[];    // 106 keys
extern const char ANSI_80[];     // 87 keys: no keypad
extern const char ANSI_70[];     // 74 keys: no keypad, no navigation cluster or arrows
extern const char ISO_100[];     // 112 keys
extern const char ISO_80[];      // 93 keys
extern const char ISO_70[];      // 80 keys
extern const char MODS[];        // 62 modifier keys in four rows
extern const char MODS_NARROW[]; // the same 62 keys in seven rows

} // namespace nolt::palette_boards
