// The Chinese texts of keycodes: the translation of each keycode label that has
// one. The window's translation table takes them in, and the keycode search
// matches them, so the window and nolt-cli find keycodes by the same texts.
#pragma once

#include <string>

namespace nolt
{

struct KeycodeText {
    const char *en; // the label exactly as the catalogue writes it ("BL\nToggle")
    const char *zh; // its Chinese, with the same lines ("BL\n开关")
};

// Every entry, in the order the table writes them.
const KeycodeText *keycode_texts_begin();
const KeycodeText *keycode_texts_end();

// The Chinese of an English keycode text, or null when it has none.
const char *keycode_text_zh(const std::string &english);

} // namespace nolt
