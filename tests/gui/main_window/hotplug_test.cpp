// The main window against simulated keyboards: every sequence of plugging,
// unplugging and switching a user can cause, and keyboards that fail to load.
#include "gui/main_window/window_on_sim.h"

#include <QFile>
#include <QPointer>
#include <gtest/gtest.h>

using namespace nolt;
using namespace nolt::test;

TEST_F(WindowOnSim, SwitchingBetweenKeyboardsWithAndWithoutLayoutOptionsKeepsEveryEditor)
{
    start({KNOB, DEMO});
    expect_keyboard_shown(0, KEYMAP_AND_LAYOUT);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        choose(1); // no layout options: the layout editor has no tab
        expect_keyboard_shown(1, KEYMAP_ONLY);
        choose(0);
        expect_keyboard_shown(0, KEYMAP_AND_LAYOUT);
        EXPECT_EQ(window->layout_editor->keyboard, window->keymap_editor->keyboard);
        EXPECT_EQ(window->layout_editor->choices.size(), 3u);
    }
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(WindowOnSim, UnplugAndReplugTheOnlyKeyboard)
{
    start({KNOB});
    expect_keyboard_shown(0, KEYMAP_AND_LAYOUT);
    const auto first_image = window->keymap_editor->keyboard;
    EXPECT_EQ(first_image->image().layout.at({0, 0, 0}), "KC_A");
    const size_t reads = requests(0, CMD_VIA_KEYMAP_GET_BUFFER);

    sim->unplug(0);
    pass();
    expect_no_device();
    EXPECT_FALSE(window->keymap_editor->valid());
    EXPECT_FALSE(window->layout_editor->valid());

    // Changed elsewhere while away: the window must show what the keyboard holds now.
    sim->with_firmware(0, [](sim::Firmware &f) { f.handle({CMD_VIA_SET_KEYCODE, 0, 0, 0, 0x00, 0x29}); });
    sim->plug(0);
    pass();
    expect_keyboard_shown(0, KEYMAP_AND_LAYOUT);
    EXPECT_NE(window->keymap_editor->keyboard, first_image);
    EXPECT_GT(requests(0, CMD_VIA_KEYMAP_GET_BUFFER), reads);
    EXPECT_EQ(window->keymap_editor->keyboard->image().layout.at({0, 0, 0}), "KC_ESCAPE");

    // Once more, to be sure nothing was left behind by the first round.
    sim->unplug(0);
    pass();
    expect_no_device();
    sim->plug(0);
    pass();
    expect_keyboard_shown(0, KEYMAP_AND_LAYOUT);
    EXPECT_TRUE(warnings.isEmpty());
}

TEST_F(WindowOnSim, TheGalleryReplugScenarioRunsOnTheProgramsClock)
{
    int64_t now = 0;
    clock::ScopedNow fake_now([&] { return now; });
    start_on(sim::SimBackend::from_file(std::string(NOLT_FIXTURES) + "/scenarios/replug.json"));
    expect_keyboard_shown(0, KEYMAP_ONLY);
    now = 1999;
    pass();
    expect_keyboard_shown(0, KEYMAP_ONLY);
    now = 2000;
    pass();
    expect_no_device();
    now = 4000;
    pass();
    expect_keyboard_shown(0, KEYMAP_ONLY);
    EXPECT_EQ(requests(0, CMD_VIA_GET_LAYER_COUNT), 2u) << "read again after the replug";
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(WindowOnSim, KeyboardThenNothingThenBootloaderThenKeyboard)
{
    start({DEMO, with(BOOT, {{"present", false}})});
    expect_keyboard_shown(0, KEYMAP_ONLY);

    sim->unplug(0);
    pass();
    expect_no_device();

    sim->plug(1);
    pass();
    EXPECT_EQ(current_path(), sim->desc(1).path);
    EXPECT_EQ(chooser(), QStringList{"Nolt Bootloader [5641:0043]"});
    EXPECT_EQ(tab_labels(), (QStringList{"Firmware updater", "Buy Keyboard"})); // the updater alone applies
    EXPECT_FALSE(window->keymap_editor->valid());

    sim->unplug(1);
    sim->plug(0);
    pass();
    expect_keyboard_shown(0, KEYMAP_ONLY);

    // And to the keyboard with layout options from there.
    start({DEMO, KNOB});
    expect_keyboard_shown(0, KEYMAP_ONLY);
    sim->unplug(0);
    pass();
    expect_keyboard_shown(1, KEYMAP_AND_LAYOUT);
    EXPECT_TRUE(warnings.isEmpty());
}

namespace
{
struct LoadFailure {
    const char *name;
    Json faults;        // members replacing those of the failing keyboard
    const char *reason; // in the warning and on the page
};
} // namespace

TEST_F(WindowOnSim, AKeyboardThatFailsToLoadGetsAWarningAndNoTabsAtStartAndLater)
{
    const std::string unsupported =
        tr("MainWindow", unsupported_protocol_message(links::download_url())).toStdString();
    const LoadFailure cases[] = {
        {"corrupt definition", {{"faults", {{"corrupt_definition", true}}}}, "does not decompress"},
        {"no reply", {{"faults", {{"drop_replies", 1000000}}}}, "failed to communicate with the device"},
        {"vanishes while loading",
         {{"faults", {{"vanish_after", 6}}}},
         "failed to communicate with the device"},
        {"unsupported protocol", {{"via_protocol", 8}}, unsupported.c_str()},
    };
    for (const LoadFailure &c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        ASSERT_NO_THROW(start({with(DEMO, c.faults), KNOB}));

        // At start-up: the failed keyboard is chosen, with its reason, and no editor.
        EXPECT_EQ(chooser(), (QStringList{"Lumo Demo 40", "Lumo 60 Knob"}));
        EXPECT_EQ(window->combobox_devices->currentIndex(), 0);
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(QString::fromStdString(c.reason))) << warnings[0].toStdString();
        EXPECT_EQ(tab_labels(), SHOWCASE_ONLY);
        EXPECT_TRUE(window->tabs->isHidden());
        EXPECT_FALSE(window->no_device_page->isHidden());
        EXPECT_FALSE(window->lbl_load_error->isHidden());
        EXPECT_TRUE(window->lbl_no_devices->isHidden());
        EXPECT_TRUE(window->lbl_load_error->text().contains("Lumo Demo 40"));
        const QString shown = QString::fromStdString(c.reason).toHtmlEscaped().replace("\n", "<br>");
        EXPECT_TRUE(window->lbl_load_error->text().contains(shown))
            << window->lbl_load_error->text().toStdString();
        EXPECT_FALSE(window->keymap_editor->valid());

        // A pass with the same devices changes nothing.
        if (std::string(c.name) != "vanishes while loading") {
            pass();
            EXPECT_EQ(warnings.size(), 1);
            EXPECT_FALSE(window->lbl_load_error->isHidden());
        }

        // The user picks the other keyboard, then the failing one again.
        choose(1);
        expect_keyboard_shown(1, KEYMAP_AND_LAYOUT);
        EXPECT_TRUE(window->lbl_load_error->isHidden());
        choose(0);
        EXPECT_EQ(warnings.size(), 2);
        EXPECT_EQ(tab_labels(), SHOWCASE_ONLY); // not the previous keyboard on a closed handle
        EXPECT_FALSE(window->keymap_editor->valid());
        EXPECT_FALSE(window->layout_editor->valid());
        EXPECT_FALSE(window->lbl_load_error->isHidden());
        EXPECT_EQ(chooser().size(), 2);

        // Gone from the bus: the remaining keyboard is selected and shown.
        sim->unplug(0);
        pass();
        expect_keyboard_shown(1, KEYMAP_AND_LAYOUT);
        EXPECT_TRUE(window->lbl_load_error->isHidden());
    }
}

TEST_F(WindowOnSim, TheReasonIsShownInTheUsersLanguage)
{
    set_language("zh");
    start({with(DEMO, {{"faults", {{"corrupt_definition", true}}}})});
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(
        QString::fromUtf8("无法加载 Lumo Demo 40：\n键盘内保存的定义已损坏，无法解压：数据")))
        << warnings[0].toStdString();
    const QString page = window->lbl_load_error->text();
    EXPECT_TRUE(page.contains(QString::fromUtf8("<b>无法加载 Lumo Demo 40</b>"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QString::fromUtf8("无法解压："))) << page.toStdString();
    EXPECT_TRUE(page.contains(QString::fromUtf8("请在上方选择其他设备"))) << page.toStdString();
}

TEST_F(WindowOnSim, AListFromAPassOverlappedByTheForcedFirstPassIsDropped)
{
    // The start-up order of the refresh thread and the window, interleaved by
    // hand: a periodic pass lists the devices before the cached definition
    // stack is loaded; while it runs, the stack arrives and the forced first
    // pass selects the keyboard found through it.
    start({with(DEMO, {{"nolt_protocol", -1}, {"serial_number", ""}, {"product_string", "Plain"}})});
    expect_no_device(); // not supported without the stack
    QFile definition(QString(NOLT_FIXTURES) + "/defs/demo40.json");
    ASSERT_TRUE(definition.open(QIODevice::ReadOnly));
    const Json stack_json = {
        {"definitions",
         {{std::to_string(0x5641 * 65536 + 0x42), Json::parse(definition.readAll().toStdString())}}}};

    hooked->during_next_enumeration = [&] {
        window->session->autorefresh->load_via_stack(QByteArray::fromStdString(stack_json.dump()));
        window->on_click_refresh();
    };
    window->session->autorefresh->update(); // the earlier pass: its list has no keyboard
    settle();
    EXPECT_EQ(chooser(), QStringList{"Lumo Plain [VIA]"});
    EXPECT_EQ(current_path(), sim->desc(0).path);
    EXPECT_FALSE(window->tabs->isHidden());
    ASSERT_NE(window->keymap_editor->keyboard, nullptr);
    EXPECT_TRUE(window->keymap_editor->valid());
    EXPECT_GT(requests(0, CMD_VIA_KEYMAP_GET_BUFFER), 0u);

    // The next periodic pass agrees with the forced one and changes nothing.
    const size_t reads = requests(0, CMD_VIA_KEYMAP_GET_BUFFER);
    pass();
    EXPECT_EQ(requests(0, CMD_VIA_KEYMAP_GET_BUFFER), reads);
    EXPECT_EQ(chooser(), QStringList{"Lumo Plain [VIA]"});
}
