// QMK's current keycode names. QMK renamed many keycodes over the years
// ("KC__VOLUP" is now "KC_KB_VOLUME_UP", "QK_BOOT" also "QK_BOOTLOADER"), and
// keymaps written today use the new spellings. Each name here stands for the
// program's own keycode of the same meaning, so it reads as that keycode's
// number in the keyboard's own generation; the program itself keeps writing
// its own names, which older copies read.
#pragma once

#include "core/keycodes/value_tables.h"

#include <string>
#include <vector>

namespace nolt
{

struct QmkName {
    const char *qmk;    // QMK's current name ("KC_KB_VOLUME_UP")
    const char *own;    // the program's name of the same keycode ("KC__VOLUP")
    KeycodeValue value; // QMK's number for it, which generation 6 shares
};

// Every QMK name the program reads that is not one of its own names, sorted by
// QMK name. Generated from QMK's table (tools/gen_qmk_names).
const std::vector<QmkName> &qmk_names();

// The program's own name a QMK name stands for, or null when the text is not
// one of QMK's names listed above.
const char *own_name_of_qmk_name(const std::string &name);

// The name the program writes for a keycode name: the own name of a QMK name,
// any other text unchanged.
std::string own_keycode_name(const std::string &name);

// The QMK names that stand for one of the program's names, in table order;
// empty for a name without any.
const std::vector<const char *> &qmk_names_for(const std::string &own);

} // namespace nolt
