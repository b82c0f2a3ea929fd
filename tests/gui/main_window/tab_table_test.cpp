// Which tabs the window shows, in which order, from what the selected device
// is and holds: one row per fact that adds or removes a tab.
#include "gui/main_window/window_on_sim.h"

#include "core/file_read.h"
#include "core/json_parse.h"
#include "gui/editor/basic_editor.h"

#include <QSet>

namespace nolt::test
{
namespace
{

const QStringList ALL{"Keymap",       "Layout",        "Macros",           "Lighting",
                      "Tap Dance",    "Combos",        "Key Overrides",    "Alt Repeat Key",
                      "QMK Settings", "Matrix tester", "Firmware updater", "Buy Keyboard"};

// ALL without the named tabs, in the same order.
QStringList all_but(const QStringList &left_out)
{
    QStringList out;
    for (const QString &t : ALL)
        if (!left_out.contains(t))
            out << t;
    return out;
}

// The 60% keyboard's definition with one member changed (null removes it).
Json knob_definition(const char *member, const Json &value)
{
    Json def = parse_json(read_regular_file(std::string(NOLT_FIXTURES) + "/defs/lumo60_knob.json", 1 << 20));
    if (value.is_null())
        def.erase(member);
    else
        def[member] = value;
    return def;
}

Json knob_with_definition(const char *member, const Json &value)
{
    return with(KNOB, {{"definition", knob_definition(member, value)}});
}

std::string joined(const QStringList &list)
{
    return list.join(", ").toStdString();
}

class TabTable : public WindowOnSim
{
};

TEST_F(TabTable, DeviceFactsDecideTheTabs)
{
    struct Case {
        const char *fact;
        Json device;
        QStringList tabs;
    };
    const Case cases[] = {
        {"a Nolt keyboard with layout options, lighting, settings and every entry table", KNOB, ALL},
        {"no layout options", DEMO, all_but({"Layout"})},
        {"no lighting", knob_with_definition("lighting", nullptr), all_but({"Lighting"})},
        {"QMK backlight and underglow", knob_with_definition("lighting", "qmk_backlight_rgblight"), ALL},
        {"QMK underglow", knob_with_definition("lighting", "qmk_rgblight"), ALL},
        {"the 65% glow: backlight and underglow, no layout options, no bootloader declared",
         with(DEMO, {{"definition", "../defs/lumo65_glow.json"}, {"locked", false}}),
         all_but({"Layout", "Firmware updater"})},
        {"no bootloader declared", knob_with_definition("nolt", {{"kasu", false}}),
         all_but({"Firmware updater"})},
        {"no tap dance entries", with(KNOB, {{"tap_dance_count", 0}}), all_but({"Tap Dance"})},
        {"no combos", with(KNOB, {{"combo_count", 0}}), all_but({"Combos"})},
        {"no key overrides", with(KNOB, {{"key_override_count", 0}}), all_but({"Key Overrides"})},
        {"no alt repeat keys", with(KNOB, {{"alt_repeat_key_count", 0}}), all_but({"Alt Repeat Key"})},
        {"no firmware settings", with(KNOB, {{"settings", Json::array()}}), all_but({"QMK Settings"})},
        {"no macros: the tab still shows the count", with(KNOB, {{"macro_count", 0}}), ALL},
        {"Nolt protocol 3: no settings and no entry tables", with(KNOB, {{"nolt_protocol", 3}}),
         all_but({"Tap Dance", "Combos", "Key Overrides", "Alt Repeat Key", "QMK Settings"})},
        {"a matrix too wide for the tester", knob_with_definition("matrix", {{"rows", 10}, {"cols", 16}}),
         all_but({"Matrix tester"})},
        {"the widest matrix the tester reads", knob_with_definition("matrix", {{"rows", 7}, {"cols", 24}}),
         ALL},
        {"a bootloader", BOOT, {"Firmware updater", "Buy Keyboard"}},
        {"a keyboard that fails to load",
         with(KNOB, {{"faults", {{"corrupt_definition", true}}}}),
         {"Buy Keyboard"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.fact);
        start({c.device});
        EXPECT_EQ(joined(tab_labels()), joined(c.tabs));
        EXPECT_EQ(window->tabs->currentIndex(), 0);
        // Every page that is not shown says it does not apply, and the other way round.
        for (const auto &row : window->pages)
            EXPECT_EQ(row.page->valid(), window->tabs->indexOf(row.page) >= 0) << row.title;
    }
}

TEST_F(TabTable, PagesAreMadeOnceAndKeptAcrossDevices)
{
    start({KNOB, BOOT, DEMO});
    QList<BasicEditor *> first;
    for (const auto &row : window->pages)
        first << row.page;
    EXPECT_EQ(QSet<BasicEditor *>(first.begin(), first.end()).size(), int(first.size())) << "one page a row";
    for (int index : {1, 2, 0, 1}) {
        choose(index);
        QList<BasicEditor *> now;
        for (const auto &row : window->pages)
            now << row.page;
        EXPECT_EQ(now, first);
        // A shown tab holds its row's page, in table order.
        int last = -1;
        for (const auto &row : window->pages) {
            const int at = window->tabs->indexOf(row.page);
            if (at < 0)
                continue;
            EXPECT_GT(at, last) << row.title;
            EXPECT_EQ(window->tabs->tabText(at), QString::fromLatin1(row.title));
            last = at;
        }
    }
    choose(0);
    EXPECT_EQ(joined(tab_labels()), joined(ALL));
}

TEST_F(TabTable, NoDeviceShowsNoTabs)
{
    start(std::vector<Json>{});
    EXPECT_TRUE(window->tabs->isHidden());
    EXPECT_FALSE(window->no_device_page->isHidden());
}

} // namespace
} // namespace nolt::test
