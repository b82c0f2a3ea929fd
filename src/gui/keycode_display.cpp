#include "gui/keycode_display.h"

#include "core/keycodes/keycode.h"
#include "gui/i18n.h"
#include "gui/widgets/square_button.h"

#include <QApplication>
#include <QPalette>

#include <algorithm>

namespace nolt
{

namespace
{

struct DisplayState {
    KeymapOverride table;
    unsigned revision = 1;
    std::vector<KeymapOverrideClient *> clients;
};

DisplayState &state()
{
    static DisplayState s;
    return s;
}

QString qs(const std::string &s)
{
    return QString::fromStdString(s);
}

bool table_has(const std::string &qmk_id)
{
    return state().table.count(qmk_id) > 0;
}

} // namespace

bool KeycodeDisplay::code_is_overriden(const std::string &code)
{
    const KeycodePtr outer = Keycode::find_outer_keycode(code);
    return outer && table_has(outer->qmk_id());
}

std::string KeycodeDisplay::get_label(const std::string &code)
{
    const KeycodePtr outer = Keycode::find_outer_keycode(code);
    if (outer) {
        auto it = state().table.find(outer->qmk_id());
        if (it != state().table.end())
            return it->second;
    }
    return Keycode::label(code);
}

KeycodeAppearance KeycodeDisplay::appearance(const std::string &code)
{
    KeycodeAppearance a;
    const bool overridden = code_is_overriden(code);
    a.text = overridden ? qs(get_label(code)) : tr("Keycodes", qs(get_label(code)));
    a.tooltip = qs(Keycode::tooltip(code).value_or(""));
    a.masked = Keycode::is_mask(code);

    const KeycodePtr inner = Keycode::find_inner_keycode(code);
    bool inner_overridden = false;
    if (inner) {
        inner_overridden = code_is_overriden(inner->qmk_id());
        const QString label = qs(get_label(inner->qmk_id()));
        a.mask_text = inner_overridden ? label : tr("Keycodes", label);
    }
    // A wrapping key shows the template's name on top and the inner key's label in its field.
    if (a.masked)
        a.text = a.text.section('\n', 0, 0);

    if (overridden)
        a.color = link_color();
    if (inner && a.masked && inner_overridden)
        a.mask_color = link_color();
    return a;
}

QString KeycodeDisplay::button_text(const std::string &qmk_id, const std::string &own_label)
{
    auto it = state().table.find(qmk_id);
    const std::string &label = it != state().table.end() ? it->second : own_label;
    // A single "&" would mark a shortcut on a push button.
    return tr("Keycodes", qs(label)).replace("&", "&&");
}

QString KeycodeDisplay::button_style_sheet(const std::string &qmk_id)
{
    // An unmarked button gets no style sheet at all: it looks the same as the empty
    // rule "QPushButton {}" but spares the style-sheet machinery, which triples the
    // cost of making the palette's thousands of buttons.
    if (!table_has(qmk_id))
        return QString();
    const QColor c = link_color();
    return QString("QPushButton {color: rgba(%1, %2, %3, %4);}")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(c.alpha());
}

void KeycodeDisplay::relabel_buttons(const std::vector<SquareButton *> &buttons)
{
    for (SquareButton *button : buttons) {
        if (!button->keycode)
            continue;
        const std::string &qmk_id = button->keycode->qmk_id();
        // Setting a style sheet restyles the button even when it is the same one.
        const QString sheet = button_style_sheet(qmk_id);
        if (button->styleSheet() != sheet)
            button->setStyleSheet(sheet);
        button->setText(button_text(qmk_id, button->keycode->label()));
    }
}

void KeycodeDisplay::set_keymap_override(const KeymapOverride &table)
{
    state().table = table; // a copy: the caller's table may be short-lived
    ++state().revision;
    // A client may leave while being told; work on a copy of the list.
    const std::vector<KeymapOverrideClient *> clients = state().clients;
    for (KeymapOverrideClient *client : clients) {
        const auto &now = state().clients;
        if (std::find(now.begin(), now.end(), client) != now.end())
            client->on_keymap_override();
    }
}

const KeymapOverride &KeycodeDisplay::keymap_override()
{
    return state().table;
}

unsigned KeycodeDisplay::revision()
{
    return state().revision;
}

void KeycodeDisplay::notify_keymap_override(KeymapOverrideClient *client)
{
    state().clients.push_back(client);
    client->on_keymap_override();
}

void KeycodeDisplay::unregister_keymap_override(KeymapOverrideClient *client)
{
    auto &clients = state().clients;
    clients.erase(std::remove(clients.begin(), clients.end(), client), clients.end());
}

QColor KeycodeDisplay::link_color()
{
    return QApplication::palette().color(QPalette::Link);
}

} // namespace nolt
