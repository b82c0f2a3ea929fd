// The main window against simulated keyboards: every sequence of plugging,
// unplugging and switching a user can cause, and keyboards that fail to load.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/keycodes/keycode.h"
#include "core/log.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "gui/app_context.h"
#include "gui/autorefresh.h"
#include "gui/editor/keymap_editor.h"
#include "gui/editor/layout_editor.h"
#include "gui/i18n.h"
#include "gui/i18n_dict.h"
#include "gui/links.h"
#include "gui/main_window.h"
#include "gui/temp_settings.h"
#include "gui/widgets/editor_container.h"
#include "gui/widgets/keyboard_widget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QStandardPaths>
#include <QTabWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>

using namespace nolt;

namespace
{

const Json KNOB = {{"type", "keyboard"},
                   {"definition", "../defs/lumo60_knob.json"},
                   {"product_id", 0x60},
                   {"product_string", "60 Knob"},
                   {"layers", 4},
                   {"layout_options", 3},
                   {"uid", "0x60A1B2C3D4E5F601"}};
const Json DEMO = {{"type", "keyboard"}, {"definition", "../defs/demo40.json"},
                   {"product_id", 0x42}, {"product_string", "Demo 40"},
                   {"layers", 4},        {"uid", "0x1122334455667788"}};
const Json BOOT = {{"type", "bootloader"}, {"product_id", 0x43}, {"uid", "0x1122334455667788"}};

Json with(Json device, const Json &overrides)
{
    for (auto &[k, v] : overrides.items())
        device[k] = v;
    return device;
}

// The simulator behind a hook that runs once, in the middle of the next
// enumeration (after the devices were listed), to interleave two passes.
class HookedBackend : public HidBackend
{
  public:
    explicit HookedBackend(std::shared_ptr<HidBackend> inner) : inner_(std::move(inner)) {}
    std::vector<DeviceDesc> enumerate() override
    {
        auto list = inner_->enumerate();
        if (auto hook = std::exchange(during_next_enumeration, nullptr))
            hook();
        return list;
    }
    std::unique_ptr<HidDevice> device() override { return inner_->device(); }
    std::function<void()> during_next_enumeration;

  private:
    std::shared_ptr<HidBackend> inner_;
};

class WindowOnSim : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        clear_settings();
        set_language("en");
        reset_keycodes();
        install_protocol();
        MainWindow::set_warning_reporter([this](const QString &text) { warnings << text; });
    }
    void TearDown() override
    {
        window.reset();
        settle();
        MainWindow::set_warning_reporter(nullptr);
        hidproxy::set_backend(nullptr);
        set_keyboard_loader(nullptr);
        reset_keycodes();
    }

    void start(const std::vector<Json> &devices)
    {
        start(sim::SimBackend::from_json({{"devices", Json(devices)}},
                                         std::string(NOLT_FIXTURES) + "/scenarios"));
    }
    void start(std::shared_ptr<sim::SimBackend> backend)
    {
        window.reset();
        settle();
        sim = std::move(backend);
        hooked = std::make_shared<HookedBackend>(sim);
        hidproxy::set_backend(hooked);
        window =
            std::make_unique<MainWindow>(ApplicationContext(QCoreApplication::applicationDirPath()), false);
        settle();
    }

    // What the event loop does between two user actions: queued signals and
    // the deletions asked for with deleteLater.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A periodic pass of the refresh thread, run here so the test decides when.
    void pass()
    {
        window->autorefresh->update();
        settle();
    }
    void choose(int index)
    {
        window->combobox_devices->setCurrentIndex(index);
        settle();
    }

    QStringList tab_labels() const
    {
        QStringList out;
        for (int i = 0; i < window->tabs->count(); ++i)
            out << window->tabs->tabText(i);
        return out;
    }
    QStringList chooser() const
    {
        QStringList out;
        for (int i = 0; i < window->combobox_devices->count(); ++i)
            out << window->combobox_devices->itemText(i);
        return out;
    }
    std::string current_path() const
    {
        const auto &d = window->autorefresh->current_device;
        return d ? d->desc.path : "";
    }
    size_t requests(size_t device, uint8_t command) const { return sim->count_requests(device, {command}); }

    // The window shows the keyboard of sim device `device` in its editors, with tabs `labels`.
    void expect_keyboard_shown(size_t device, const QStringList &labels)
    {
        EXPECT_EQ(current_path(), sim->desc(device).path);
        EXPECT_EQ(tab_labels(), labels);
        EXPECT_FALSE(window->tabs->isHidden());
        EXPECT_TRUE(window->no_device_page->isHidden());
        auto *kb = dynamic_cast<NoltKeyboard *>(window->autorefresh->current_device.get());
        ASSERT_NE(kb, nullptr);
        ASSERT_NE(kb->keyboard, nullptr);
        EXPECT_EQ(window->keymap_editor->keyboard, kb->keyboard);
        EXPECT_FALSE(window->keymap_editor->container->widgets.empty());
        EXPECT_TRUE(window->keymap_editor->container->isEnabled());
        EXPECT_EQ(window->keymap_editor->host()->parentWidget(), window->tabs->widget(0));
    }
    void expect_no_device()
    {
        EXPECT_EQ(current_path(), "");
        EXPECT_EQ(window->combobox_devices->count(), 0);
        EXPECT_TRUE(window->tabs->isHidden());
        EXPECT_FALSE(window->no_device_page->isHidden());
        EXPECT_EQ(tab_labels(), SHOWCASE_ONLY);
    }

    // The seller's tab applies to every device, so it is listed even when no editor is.
    const QStringList SHOWCASE_ONLY{"Buy Keyboard"};
    // The keyboards here declare lighting, have firmware settings and keep
    // eight entries in each dynamic-entry table.
    const QStringList KEYMAP_AND_LAYOUT{"Keymap",       "Layout",        "Macros",           "Lighting",
                                        "Tap Dance",    "Combos",        "Key Overrides",    "Alt Repeat Key",
                                        "QMK Settings", "Matrix tester", "Firmware updater", "Buy Keyboard"};
    const QStringList KEYMAP_ONLY{"Keymap",        "Macros",           "Lighting",       "Tap Dance",
                                  "Combos",        "Key Overrides",    "Alt Repeat Key", "QMK Settings",
                                  "Matrix tester", "Firmware updater", "Buy Keyboard"};

    std::shared_ptr<sim::SimBackend> sim;
    std::shared_ptr<HookedBackend> hooked;
    std::unique_ptr<MainWindow> window;
    QStringList warnings;
    clock::ScopedSleeper sleeper{[](int) {}};
};

} // namespace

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
    EXPECT_EQ(first_image->layout.at({0, 0, 0}), "KC_A");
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
    EXPECT_EQ(window->keymap_editor->keyboard->layout.at({0, 0, 0}), "KC_ESCAPE");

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
    start(sim::SimBackend::from_file(std::string(NOLT_FIXTURES) + "/scenarios/replug.json"));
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
        QString::fromUtf8("无法加载 Lumo Demo 40：\n键盘内保存的定义已损坏，无法解压：")))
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
        window->autorefresh->load_via_stack(QByteArray::fromStdString(stack_json.dump()));
        window->on_click_refresh();
    };
    window->autorefresh->update(); // the earlier pass: its list has no keyboard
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

TEST(EditorContainerPages, APageShowsItsEditorButNeverEndsIt)
{
    QPointer<LayoutEditor> editor = new LayoutEditor();
    QWidget *host = editor->host();
    auto first = std::make_unique<EditorContainer>(editor);
    auto second = std::make_unique<EditorContainer>(editor); // takes the editor over
    EXPECT_EQ(host->parentWidget(), second.get());
    first.reset();
    ASSERT_FALSE(editor.isNull());
    second.reset(); // the last page hands it back
    ASSERT_FALSE(editor.isNull());
    EXPECT_EQ(host->parentWidget(), nullptr);
    EXPECT_TRUE(host->isHidden());
    auto third = std::make_unique<EditorContainer>(editor);
    EXPECT_EQ(host->parentWidget(), third.get());
    third.reset();
    delete host; // its owner ends it
    EXPECT_TRUE(editor.isNull());
}
