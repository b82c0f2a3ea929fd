// Shared set-up of the palette tests: a fresh keycode registry for a small
// keyboard, and the default national layout restored afterwards.
#pragma once

#include "core/keycodes/keycode.h"
#include "core/keymap/keymaps.h"
#include "gui/i18n.h"
#include "gui/keycode_display.h"

#include <gtest/gtest.h>

#include <QString>

class PaletteTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        nolt::reset_keycodes();
        load_keyboard(0, {});
    }
    void TearDown() override
    {
        nolt::KeycodeDisplay::set_keymap_override(*nolt::keymaps().front().table);
        nolt::reset_keycodes();
    }

    // A generation-6 keyboard with 4 layers and 4 macros.
    static void load_keyboard(int tap_dance_count, std::optional<std::string> midi)
    {
        nolt::KeycodeKeyboardInfo info;
        info.nolt_protocol = 6;
        info.layers = 4;
        info.macro_count = 4;
        info.tap_dance_count = tap_dance_count;
        info.midi = std::move(midi);
        nolt::recreate_keyboard_keycodes(info);
    }

    static void use_layout(const char *name)
    {
        const nolt::NationalLayout *layout = nolt::find_keymap(name);
        ASSERT_NE(layout, nullptr) << name;
        nolt::KeycodeDisplay::set_keymap_override(*layout->table);
    }

    // The registry's label of a keycode as the translation layer shows it.
    static QString translated(const std::string &label)
    {
        return nolt::tr("Keycodes", QString::fromStdString(label));
    }
};
