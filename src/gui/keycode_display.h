// Keycode labels under the chosen national layout: puts label, inner label,
// tooltip and colours on drawn keys and palette buttons, and tells the views
// that show labels when the layout changes.
#pragma once

#include "core/keymap/keymaps.h"

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace nolt
{

class SquareButton;

// Anything that shows keycode labels and redraws them when the national layout changes.
class KeymapOverrideClient
{
  public:
    virtual ~KeymapOverrideClient() = default;
    virtual void on_keymap_override() = 0;
};

// What a key shows for a keycode string.
struct KeycodeAppearance {
    bool masked = false;
    QString text;
    QString mask_text;
    QString tooltip;
    std::optional<QColor> color;      // none: the default text colour
    std::optional<QColor> mask_color; // none: the default text colour
};

class KeycodeDisplay
{
  public:
    // The outer keycode of code is relabelled by the table in force.
    static bool code_is_overriden(const std::string &code);
    // The table's label when overridden, else the registry's label.
    static std::string get_label(const std::string &code);

    // Everything display_keycode puts on a key.
    static KeycodeAppearance appearance(const std::string &code);

    // Puts the appearance of code on a key: a drawn key of the keyboard widget or
    // the single-key editor, anything with a settable `masked` and the setters below.
    template <typename Key> static void display_keycode(Key &widget, const std::string &code)
    {
        const KeycodeAppearance a = appearance(code);
        widget.masked = a.masked;
        widget.setText(a.text);
        widget.setMaskText(a.mask_text);
        widget.setToolTip(a.tooltip);
        widget.setColor(a.color);
        widget.setMaskColor(a.mask_color);
    }

    // Relabels palette buttons from their keycode records.
    static void relabel_buttons(const std::vector<SquareButton *> &buttons);
    // The text and style sheet relabel_buttons gives a button for qmk_id.
    static QString button_text(const std::string &qmk_id, const std::string &own_label);
    static QString button_style_sheet(const std::string &qmk_id);

    // Makes table the one in force and tells every client, in registration order.
    static void set_keymap_override(const KeymapOverride &table);
    static const KeymapOverride &keymap_override();
    // Changes with every set_keymap_override, so views can skip relabelling what is current.
    static unsigned revision();

    // Registers a client and has it draw its labels at once.
    static void notify_keymap_override(KeymapOverrideClient *client);
    static void unregister_keymap_override(KeymapOverrideClient *client);

    // The colour that marks relabelled keys: the application palette's link colour.
    static QColor link_color();
};

} // namespace nolt
