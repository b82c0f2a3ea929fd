// The window while keyboards vanish or are replaced behind its back: during
// the event loops of message boxes, colour and file dialogs, while editors are
// built, and under the user's eyes (its size).
#include "gui/main_window/window_on_sim.h"
#include "gui/prompts.h"

#include "core/device/util.h"
#include "gui/application.h"
#include "gui/editor/basic_editor.h"
#include "gui/editor/qmk_settings.h"
#include "gui/editor/rgb_configurator.h"
#include "gui/unlocker.h"
#include "gui/widgets/small_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <deque>

using namespace nolt;
using namespace nolt::test;

namespace
{

// Acts on the modal dialogs as they open, one action per dialog, from inside
// each dialog's own event loop.
class DialogDriver
{
  public:
    using Action = std::function<void(QWidget *dialog)>;
    explicit DialogDriver(std::deque<Action> actions) : actions_(std::move(actions))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog || dialog == last_ || actions_.empty())
                return;
            last_ = dialog;
            Action act = std::move(actions_.front());
            actions_.pop_front();
            act(dialog);
        });
        timer_.start(5);
    }
    bool all_done() const { return actions_.empty(); }

  private:
    std::deque<Action> actions_;
    QTimer timer_;
    QPointer<QWidget> last_;
};

class DeviceChanges : public WindowOnSim
{
  public:
    void SetUp() override
    {
        WindowOnSim::SetUp();
        nolt::prompts().error = [this](const QString &e) { errors << e; };
    }
    void TearDown() override
    {
        nolt::prompts().error = nullptr;
        WindowOnSim::TearDown();
    }

    BasicEditor *editor(const char *label) const
    {
        for (const auto &row : window->pages)
            if (QString::fromLatin1(row.title) == QLatin1String(label))
                return row.page;
        return nullptr;
    }
    // What happens inside a dialog's loop: the first keyboard leaves the bus
    // and the next periodic pass reports it.
    void unplug_first()
    {
        sim->unplug(0);
        pass();
    }
    size_t sent(size_t device, const Bytes &prefix) const { return sim->count_requests(device, prefix); }

    QStringList errors; // what escaped an event handler
};

TEST_F(DeviceChanges, SettingsResetAfterTheKeyboardWentDuringTheQuestionSendsNothing)
{
    struct Case {
        const char *name;
        std::vector<Json> devices;
        std::function<void(DeviceChanges &)> meanwhile;
        QStringList tabs_after;
    };
    const Case cases[] = {
        {"unplugged", {DEMO}, [](DeviceChanges &t) { t.unplug_first(); }, SHOWCASE_ONLY},
        {"replaced by another", {DEMO, KNOB}, [](DeviceChanges &t) { t.unplug_first(); }, KEYMAP_AND_LAYOUT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(c.devices);
        auto *settings = static_cast<QmkSettings *>(editor("QMK Settings"));
        // Held as a stale handler would hold it: freed or not, it must not be used.
        const std::weak_ptr<Keyboard> first = settings->current_keyboard();
        sim->clear_exchanges();
        errors.clear();
        DialogDriver driver({[&](QWidget *dialog) {
            c.meanwhile(*this);
            auto *box = qobject_cast<QMessageBox *>(dialog);
            ASSERT_NE(box, nullptr);
            box->button(QMessageBox::Yes)->click();
        }});
        EXPECT_NO_THROW(settings->btn_reset->click());
        EXPECT_TRUE(driver.all_done());
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
        for (size_t d = 0; d < c.devices.size(); ++d)
            EXPECT_EQ(sent(d, {CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_RESET}), 0u) << d;
        EXPECT_EQ(tab_labels(), c.tabs_after);
        EXPECT_TRUE(first.expired() || settings->current_keyboard() != first.lock());
    }
}

TEST_F(DeviceChanges, AColourPickedForOneKeyboardNeverReachesAnother)
{
    struct Case {
        const char *name;
        std::vector<Json> devices; // the first is shown, then unplugged while the dialog is open
        std::function<ClickableLabel *(RGBConfigurator &)> swatch;
    };
    const Case cases[] = {
        {"NoltRGB colour", {KNOB, DEMO}, [](RGBConfigurator &e) { return e.noltrgb->rgb_color; }},
        {"underglow colour", {DEMO, KNOB}, [](RGBConfigurator &e) { return e.rgblight->underglow_color; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(c.devices);
        auto *lighting = static_cast<RGBConfigurator *>(editor("Lighting"));
        ASSERT_TRUE(lighting->valid());
        sim->clear_exchanges();
        DialogDriver driver({[&](QWidget *dialog) {
            unplug_first();
            auto *colours = qobject_cast<QColorDialog *>(dialog);
            ASSERT_NE(colours, nullptr);
            colours->setCurrentColor(QColor(10, 200, 30));
            colours->accept();
        }});
        EXPECT_NO_THROW(emit c.swatch(*lighting)->clicked());
        EXPECT_TRUE(driver.all_done());
        EXPECT_EQ(current_path(), sim->desc(1).path);
        EXPECT_EQ(sent(1, {CMD_VIA_LIGHTING_SET_VALUE}), 0u) << "the other keyboard got the colour";
        EXPECT_EQ(sent(0, {CMD_VIA_LIGHTING_SET_VALUE}), 0u);
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    }
}

TEST_F(DeviceChanges, ALayoutFileChosenForOneKeyboardIsNotRestoredOntoAnother)
{
    QTemporaryDir dir;
    start({KNOB, DEMO});
    const QString file = dir.filePath("knob.nlt");
    window->save_layout_file(file);
    ASSERT_TRUE(QFile::exists(file));

    struct Case {
        const char *name;
        std::function<void(MainWindow &)> command;
        std::deque<DialogDriver::Action> dialogs;
    };
    auto choose_file = [&](QWidget *dialog) {
        unplug_first();
        auto *files = qobject_cast<QFileDialog *>(dialog);
        ASSERT_NE(files, nullptr);
        auto *name = files->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(file); // as typed by the user
        // Accepted once this action is over: a save dialog asks about replacing the file.
        QTimer::singleShot(0, files, [files] { static_cast<QDialog *>(files)->accept(); });
    };
    auto yes = [](QWidget *dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(dialog))
            box->button(QMessageBox::Yes)->click();
    };
    const Case cases[] = {
        {"Load saved layout...", [](MainWindow &w) { w.on_layout_load(); }, {choose_file, yes}},
        {"Save current layout...", [](MainWindow &w) { w.on_layout_save(); }, {choose_file, yes}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start({KNOB, DEMO});
        window->show();
        const QByteArray saved = [&] {
            QFile f(file);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        warnings.clear();
        DialogDriver driver(c.dialogs);
        c.command(*window);
        EXPECT_EQ(current_path(), sim->desc(1).path);
        EXPECT_EQ(sent(1, {CMD_VIA_SET_KEYCODE}), 0u);
        EXPECT_EQ(sent(1, {CMD_VIA_NOLT_PREFIX, CMD_NOLT_QMK_SETTINGS_SET}), 0u);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), saved) << "the file holds what it held";
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0], QString::fromLatin1(KEYBOARD_CHANGED));
        EXPECT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
    }
}

// A file of another keyboard asks first; the keyboard replaced while the
// question is open gets nothing.
TEST_F(DeviceChanges, TheQuestionAboutAForeignLayoutFileGuardsItsKeyboard)
{
    QTemporaryDir dir;
    start({KNOB});
    const QString file = dir.filePath("knob.nlt");
    window->save_layout_file(file);
    // Two other keyboards of the kind, with a key the file would change.
    const Json changed_key = {{"keymap", {{{0x29}}}}};
    start({with(with(KNOB, changed_key), {{"uid", "0x60A1B2C3D4E5F602"}}),
           with(with(KNOB, changed_key), {{"uid", "0x60A1B2C3D4E5F603"}})});
    sim->clear_exchanges();
    warnings.clear();
    DialogDriver driver({[&](QWidget *dialog) {
        unplug_first();
        auto *box = qobject_cast<QMessageBox *>(dialog);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Yes)->click();
    }});
    window->load_layout_file(file);
    EXPECT_TRUE(driver.all_done());
    EXPECT_EQ(current_path(), sim->desc(1).path);
    EXPECT_EQ(sent(1, {CMD_VIA_SET_KEYCODE}), 0u);
    EXPECT_EQ(sent(0, {CMD_VIA_SET_KEYCODE}), 0u);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QString::fromLatin1(KEYBOARD_CHANGED))) << warnings[0].toStdString();
}

// The settings and lighting editors read the keyboard as they are built: a
// keyboard that stops answering there failed to load, at start-up or later.
TEST_F(DeviceChanges, AKeyboardThatStopsAnsweringWhileTheEditorsAreBuiltFailedToLoad)
{
    // Demo 40 takes 94 exchanges to load; the editors' own reads come after.
    const Json vanishing = with(DEMO, {{"faults", {{"vanish_after", 100}}}});

    ASSERT_NO_THROW(start({vanishing, KNOB}));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains("failed to communicate with the device")) << warnings[0].toStdString();
    EXPECT_EQ(window->combobox_devices->currentIndex(), 0);
    EXPECT_EQ(tab_labels(), SHOWCASE_ONLY);
    EXPECT_TRUE(window->tabs->isHidden());
    EXPECT_FALSE(window->lbl_load_error->isHidden());
    EXPECT_FALSE(window->keymap_editor->valid());
    EXPECT_FALSE(editor("QMK Settings")->valid());
    EXPECT_FALSE(editor("Lighting")->valid());
    choose(1); // the user picks the other keyboard
    expect_keyboard_shown(1, KEYMAP_AND_LAYOUT);

    // Later in the session: its tabs go with it.
    warnings.clear();
    start({KNOB, vanishing});
    expect_keyboard_shown(0, KEYMAP_AND_LAYOUT);
    choose(1);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(tab_labels(), SHOWCASE_ONLY);
    EXPECT_FALSE(window->lbl_load_error->isHidden());
    EXPECT_FALSE(editor("QMK Settings")->valid());
    EXPECT_EQ(window->keymap_editor->keyboard, nullptr);
    pass(); // gone from the bus: the other keyboard is shown again
    expect_keyboard_shown(0, KEYMAP_AND_LAYOUT);
    EXPECT_EQ(warnings.size(), 1);
}

// A gone keyboard is not waited for: its error comes at once, in the editors
// and in the unlock dialog, while a silent one keeps its retries.
TEST_F(DeviceChanges, AnUnpluggedKeyboardFailsWithoutTheRetryWait)
{
    int slept = 0;
    clock::ScopedSleeper count_sleep([&](int ms) { slept += ms; });
    start({with(KNOB, {{"locked", true}})});
    auto *settings = static_cast<QmkSettings *>(editor("QMK Settings"));

    sim->unplug(0);
    slept = 0;
    try {
        settings->reload_settings(); // "Undo"
        ADD_FAILURE() << "read from an unplugged keyboard";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "failed to communicate with the device");
    }
    EXPECT_EQ(slept, 0);

    // In the unlock dialog: the first poll after the unplug ends the wait.
    sim->plug(0);
    pass();
    errors.clear();
    int polls = 0;
    clock::ScopedSleeper dialog_steps([&](int ms) {
        slept += ms;
        if (ms == 50 && Unlocker::active()) {
            if (++polls == 2)
                sim->unplug(0);
            Unlocker::active()->poller();
        }
    });
    Unlocker::poll_interval_ms = 1000000;
    slept = 0;
    EXPECT_THROW(window->unlock_keyboard(), std::runtime_error);
    Unlocker::poll_interval_ms = 200;
    EXPECT_EQ(polls, 2);
    EXPECT_LT(slept, 1000) << "the error shows within a second of the unplug";
    EXPECT_EQ(window->session->ui_lock_count(), 0);
    EXPECT_TRUE(window->tabs->isEnabled());
}

// The busy cursor shows while an exchange waits for a silent keyboard.
TEST_F(DeviceChanges, ASilentKeyboardIsRetriedUnderABusyCursor)
{
    start({KNOB});
    std::vector<bool> busy;
    clock::ScopedSleeper sleeper2([&](int) { busy.push_back(QApplication::overrideCursor() != nullptr); });
    sim->set_faults(0, {0, 2, 0, -1});
    auto kb = window->keymap_editor->keyboard;
    kb->reload_rgb();
    EXPECT_EQ(busy, (std::vector<bool>{true, true}));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The window keeps the size the user gave it while its pages change.
TEST_F(DeviceChanges, UnplugAndReplugKeepTheWindowsSize)
{
    start({KNOB});
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->resize(1280, 760);
    settle();
    const QSize size = window->size();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        sim->unplug(0);
        pass();
        expect_no_device();
        EXPECT_EQ(window->size(), size);
        sim->plug(0);
        pass();
        expect_keyboard_shown(0, KEYMAP_AND_LAYOUT);
        EXPECT_EQ(window->size(), size);
    }
}

} // namespace
