// The menu bar: its menus and entries in their order and language, the stored
// choices checked at start, what each command does, and the shortcuts.
#include "core/keymap/keymaps.h"
#include "core/protocol/constants.h"
#include "gui/keycode_display.h"
#include "gui/menus/window_fixture.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace nolt;
using namespace nolt::test;

namespace
{

constexpr uint8_t JUMP_TO_BOOTLOADER = 0x0B; // the VIA command

// A menu's entries as "text [shortcut]", separators as "—", hidden ones left out.
QStringList entries(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions()) {
        if (!a->isVisible())
            continue;
        if (a->isSeparator()) {
            out << QStringLiteral("—");
            continue;
        }
        QString e = a->text();
        if (!a->shortcut().isEmpty())
            e += QStringLiteral(" [") + a->shortcut().toString() + QStringLiteral("]");
        out << e;
    }
    return out;
}

QStringList menu_titles(QMenuBar *bar)
{
    QStringList out;
    for (const QAction *a : bar->actions())
        if (a->isVisible())
            out << a->text();
    return out;
}

QAction *entry(const QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

QString checked(const QActionGroup *group)
{
    const QAction *a = group->checkedAction();
    return a ? a->text() : QString();
}

class Menus : public WindowFixture
{
  public:
    QVariant stored(const char *key) { return QSettings("Nolt", "Nolt").value(key); }

    // Cancels every file dialog that opens, noting how it was set up.
    void cancel_file_dialogs()
    {
        auto *timer = new QTimer(window.get());
        QObject::connect(timer, &QTimer::timeout, [this] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            file_dialogs << QStringLiteral("%1 %2 %3")
                                .arg(dialog->acceptMode() == QFileDialog::AcceptSave ? "save" : "open",
                                     dialog->defaultSuffix(), dialog->nameFilters().join(';'));
            folders << dialog->directory().absolutePath();
            dialog->reject();
        });
        timer->start(10);
    }
    QStringList file_dialogs;
    QStringList folders;
};

TEST_F(Menus, SevenMenusWithTheirEntriesShortcutsAndTranslations)
{
    start({sixty_knob()});
    QMenuBar *bar = window->menuBar();
    EXPECT_EQ(menu_titles(bar), (QStringList{"文件", "编辑", "键盘布局", "安全", "语言", "主题", "关于"}));

    EXPECT_EQ(entries(window->file_menu), (QStringList{"加载已保存的布局... [Ctrl+O]",
                                                       "保存当前布局... [Ctrl+S]", "配置历史…", "—", "退出 [Ctrl+Q]"}));
    // Nothing changed yet: nothing to undo or redo.
    EXPECT_EQ(entries(window->edit_menu), (QStringList{"撤销 [Ctrl+Z]", "重做 [Ctrl+Shift+Z]"}));
    EXPECT_EQ(window->redo_act->shortcuts().value(1).toString(), "Ctrl+Y");
    EXPECT_FALSE(window->undo_act->isEnabled());
    EXPECT_EQ(entries(window->security_menu),
              (QStringList{"解锁 [Ctrl+U]", "锁定 [Ctrl+L]", "—", "重启进入刷写模式 [Ctrl+B]"}));
    EXPECT_EQ(entries(window->language_menu), (QStringList{"中文", "English"}));
    EXPECT_EQ(entries(window->theme_menu), QStringList{"System"} + Theme::names());
    EXPECT_EQ(entries(window->about_menu),
              (QStringList{"关于 Lumo 60 Knob...", "关于 Nolt...", "关于 Lumo"}));

    QStringList layouts;
    for (const NationalLayout &l : keymaps())
        layouts << QString::fromStdString(l.name);
    EXPECT_EQ(entries(window->keyboard_layout_menu), layouts);
    EXPECT_EQ(layouts.size(), 34);

    // The choice menus are exclusive groups of checkable entries.
    for (const QActionGroup *g :
         {window->keyboard_layout_group, window->language_group, window->theme_group}) {
        EXPECT_TRUE(g->isExclusive());
        for (const QAction *a : g->actions())
            EXPECT_TRUE(a->isCheckable()) << a->text().toStdString();
    }
    EXPECT_EQ(window->language_group->actions()[0]->data().toString(), "zh");
    EXPECT_EQ(window->language_group->actions()[1]->data().toString(), "en");
}

TEST_F(Menus, EnglishTextsWhenEnglishIsStored)
{
    set_language("en");
    start({sixty_knob()});
    EXPECT_EQ(menu_titles(window->menuBar()),
              (QStringList{"File", "Edit", "Keyboard layout", "Security", "Language", "Theme", "About"}));
    EXPECT_EQ(entries(window->edit_menu), (QStringList{"Undo [Ctrl+Z]", "Redo [Ctrl+Shift+Z]"}));
    EXPECT_EQ(entries(window->file_menu),
              (QStringList{"Load saved layout... [Ctrl+O]", "Save current layout... [Ctrl+S]",
                           "Configuration history...", "—",
                           "Exit [Ctrl+Q]"}));
    EXPECT_EQ(entries(window->security_menu),
              (QStringList{"Unlock [Ctrl+U]", "Lock [Ctrl+L]", "—", "Reboot to bootloader [Ctrl+B]"}));
    EXPECT_EQ(entries(window->about_menu),
              (QStringList{"About Lumo 60 Knob...", "About Nolt...", "About Lumo"}));
    EXPECT_EQ(checked(window->language_group), "English");
}

TEST_F(Menus, StoredKeyboardLayoutIsCheckedAndItsLabelsAreInForce)
{
    struct Case {
        const char *name;
        const char *stored; // nullptr: nothing stored
        const char *checked;
        const char *label_of_kc_y; // with the labels in force after start
    };
    const Case cases[] = {
        {"German", "German (QWERTZ)", "German (QWERTZ)", "Z"},
        {"French", "French (AZERTY)", "French (AZERTY)", "Y"},
        {"a layout that no longer exists", "Klingon (QWERTY)", "QWERTY", "Y"},
        {"nothing stored", nullptr, "QWERTY", "Y"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        clear_settings();
        KeycodeDisplay::set_keymap_override(keymap_qwerty());
        if (c.stored)
            store_setting("keymap", QString::fromUtf8(c.stored));
        const unsigned before = KeycodeDisplay::revision();
        start({sixty_knob()});
        EXPECT_EQ(checked(window->keyboard_layout_group), c.checked);
        EXPECT_EQ(KeycodeDisplay::get_label("KC_Y"), c.label_of_kc_y);
        if (std::string(c.checked) == "QWERTY") {
            // Nothing was applied, and what was stored stays as it was.
            EXPECT_EQ(KeycodeDisplay::revision(), before);
            EXPECT_EQ(stored("keymap"), c.stored ? QVariant(QString::fromUtf8(c.stored)) : QVariant());
        } else {
            EXPECT_EQ(KeycodeDisplay::keymap_override(), *find_keymap(c.checked)->table);
        }
    }
    KeycodeDisplay::set_keymap_override(keymap_qwerty());
}

TEST_F(Menus, ChoosingAKeyboardLayoutStoresItAndRelabelsAtOnce)
{
    KeycodeDisplay::set_keymap_override(keymap_qwerty());
    start({sixty_knob()});
    entry(window->keyboard_layout_menu, "German (QWERTZ)")->trigger();
    EXPECT_EQ(stored("keymap").toString(), "German (QWERTZ)");
    EXPECT_EQ(checked(window->keyboard_layout_group), "German (QWERTZ)");
    EXPECT_EQ(KeycodeDisplay::get_label("KC_Z"), "Y");

    entry(window->keyboard_layout_menu, "QWERTY")->trigger();
    EXPECT_EQ(stored("keymap").toString(), "QWERTY");
    EXPECT_EQ(KeycodeDisplay::get_label("KC_Z"), "Z");
    EXPECT_TRUE(window->message_box.isNull()) << "a layout takes effect at once, without a message";
}

TEST_F(Menus, StoredThemeIsCheckedAndAnUnknownOneChecksSystem)
{
    struct Case {
        const char *stored;
        const char *checked;
    };
    const Case cases[] = {
        {nullptr, "Dark"},    {"Light", "Light"},      {"Catppuccin Frappé", "Catppuccin Frappé"},
        {"System", "System"}, {"Solarized", "System"}, {"", "System"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        clear_settings();
        if (c.stored)
            store_setting("theme", QString::fromUtf8(c.stored));
        start({});
        EXPECT_EQ(checked(window->theme_group), QString::fromUtf8(c.checked));
        EXPECT_EQ(window->get_theme(), c.stored ? QString::fromUtf8(c.stored) : QString("Dark"));
    }
}

TEST_F(Menus, ChoosingAThemeAppliesItAtOnceStoresItAndAsksForARestart)
{
    start({});
    entry(window->theme_menu, "Light")->trigger();
    EXPECT_EQ(Theme::get_theme(), "Light");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#efebe7"));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor("#efebe7"));
    EXPECT_EQ(stored("theme").toString(), "Light");
    ASSERT_FALSE(window->message_box.isNull());
    EXPECT_EQ(window->message_box->windowTitle(), "");
    EXPECT_EQ(window->message_box->text(), "为使主题完全生效，请重启本程序。");
    window->message_box->close();

    // "System" is recorded and stored; the palette in use stays until a restart.
    entry(window->theme_menu, "System")->trigger();
    EXPECT_EQ(Theme::get_theme(), "System");
    EXPECT_EQ(stored("theme").toString(), "System");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#efebe7"));
    EXPECT_EQ(checked(window->theme_group), "System");
    ASSERT_FALSE(window->message_box.isNull());
    Theme::set_theme("Dark");
}

TEST_F(Menus, ChoosingALanguageStoresItAndAsksForARestartEvenWhenItIsInForce)
{
    struct Case {
        const char *entry;
        const char *stored;
        const char *title; // in the language just chosen
        const char *text;
    };
    const Case cases[] = {
        {"中文", "zh", "语言", "语言已更改，请重启本程序以完全生效。"},
        {"English", "en", "Language", "Language changed. Please restart the application to fully apply."},
        {"English", "en", "Language", "Language changed. Please restart the application to fully apply."},
        {"中文", "zh", "语言", "语言已更改，请重启本程序以完全生效。"},
    };
    remove_setting("language");
    start({});
    EXPECT_FALSE(stored("language").isValid()); // "zh" by default, not stored
    EXPECT_EQ(checked(window->language_group), "中文");
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.entry) + " after " + get_language());
        entry(window->language_menu, QString::fromUtf8(c.entry))->trigger();
        EXPECT_EQ(stored("language").toString(), c.stored);
        EXPECT_EQ(get_language(), c.stored);
        EXPECT_EQ(checked(window->language_group), QString::fromUtf8(c.entry));
        ASSERT_FALSE(window->message_box.isNull());
        EXPECT_EQ(window->message_box->icon(), QMessageBox::Information);
        EXPECT_EQ(window->message_box->windowTitle(), QString::fromUtf8(c.title));
        EXPECT_EQ(window->message_box->text(), QString::fromUtf8(c.text));
        window->message_box->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(Menus, SecurityAndAboutKeyboardEntriesFollowTheSelectedDevice)
{
    struct Case {
        const char *name;
        std::vector<Json> devices;
        int choose;        // chooser index, -1 to keep the first
        bool via_stack;    // load the definition stack first
        bool security;     // Security menu shown
        bool reboot;       // its reboot entry shown and enabled
        const char *about; // about-keyboard entry's text, nullptr when hidden
    };
    Json failing = sixty_knob();
    failing["faults"] = {{"corrupt_definition", true}};
    const Case cases[] = {
        {"no device", {}, -1, false, false, false, nullptr},
        {"keyboard", {sixty_knob(), bootloader()}, -1, false, true, true, "关于 Lumo 60 Knob..."},
        {"bootloader", {sixty_knob(), bootloader()}, 1, false, false, false, nullptr},
        {"VIA-only keyboard",
         {Json::parse(R"({"definition": "../defs/lumo65_glow.json", "vendor_id": 22081,
            "product_id": 101, "product_string": "65 Glow", "nolt_protocol": -1})")},
         -1,
         true,
         true,
         false,
         "关于 Lumo 65 Glow [VIA]..."},
        {"keyboard that fails to load", {failing}, -1, false, false, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        start(c.devices);
        if (c.via_stack)
            load_via_stack();
        if (c.choose >= 0)
            window->combobox_devices->setCurrentIndex(c.choose);
        EXPECT_EQ(window->security_menu->menuAction()->isVisible(), c.security);
        EXPECT_EQ(window->security_reboot_act->isVisible(), c.reboot);
        EXPECT_EQ(window->security_reboot_act->isEnabled(), c.reboot);
        EXPECT_EQ(window->about_keyboard_act->isVisible(), c.about != nullptr);
        if (c.about) {
            EXPECT_EQ(window->about_keyboard_act->text(), QString::fromUtf8(c.about));
        }
        // The commands of a hidden menu do nothing, whatever reaches them.
        if (!c.security) {
            sim->clear_exchanges();
            window->unlock_keyboard();
            window->lock_keyboard();
            window->reboot_to_bootloader();
            EXPECT_EQ(sim->exchanges().size(), 0u);
        }
    }
}

TEST_F(Menus, SecurityCommandsLockUnlockAndReboot)
{
    start({sixty_knob(), [] {
               Json b = bootloader();
               b["present"] = false; // comes up when the keyboard jumps into it
               return b;
           }()});
    EXPECT_FALSE(firmware_locked(0));

    window->security_lock_act->trigger();
    EXPECT_TRUE(firmware_locked(0));
    EXPECT_EQ(sim->count_requests(0, {CMD_VIA_NOLT_PREFIX, CMD_NOLT_LOCK}), 1u);

    // Unlock runs the dialog until the keyboard reports itself unlocked.
    window->security_unlock_act->trigger();
    EXPECT_GE(unlock_steps, 3);
    EXPECT_FALSE(firmware_locked(0));
    EXPECT_EQ(window->session->ui_lock_count(), 0);

    // Reboot asks for the unlock first (the keyboard is locked again), then jumps.
    window->security_lock_act->trigger();
    unlock_steps = 0;
    window->security_reboot_act->trigger();
    EXPECT_GE(unlock_steps, 3);
    EXPECT_EQ(bootloader_jumps(0), 1);
    EXPECT_EQ(sim->count_requests(0, {JUMP_TO_BOOTLOADER}), 1u);

    // The next device pass finds the bootloader in its place.
    window->session->autorefresh->update();
    QCoreApplication::processEvents();
    ASSERT_EQ(window->combobox_devices->count(), 1);
    EXPECT_TRUE(window->combobox_devices->itemText(0).startsWith("Nolt Bootloader"));
    EXPECT_FALSE(window->security_menu->menuAction()->isVisible());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(Menus, EveryShortcutTriggersItsHandler)
{
    struct Case {
        const char *keys;
        std::function<bool(Menus &)> done; // whether the handler ran
    };
    const Case cases[] = {
        // A cancelled dialog writes nothing.
        {"Ctrl+O", [](Menus &t) { return t.file_dialogs == QStringList{"open  Nolt layout (*.nlt)"}; }},
        {"Ctrl+S",
         [](Menus &t) {
             return t.file_dialogs.size() == 2 && t.file_dialogs[1] == "save nlt Nolt layout (*.nlt)";
         }},
        {"Ctrl+L", [](Menus &t) { return t.firmware_locked(0); }},
        {"Ctrl+U", [](Menus &t) { return !t.firmware_locked(0) && t.unlock_steps > 0; }},
        {"Ctrl+B", [](Menus &t) { return t.bootloader_jumps(0) == 1; }},
        {"Ctrl+Q", [](Menus &t) { return !t.window->isVisible(); }},
    };
    start({sixty_knob()});
    window->show();
    cancel_file_dialogs();
    sim->clear_exchanges();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.keys);
        // The unlock dialog took the focus while it was open.
        QApplication::setActiveWindow(window.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        EXPECT_FALSE(c.done(*this));
        QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(c.keys)));
        EXPECT_TRUE(c.done(*this));
    }
    EXPECT_EQ(sim->command_counts(0).count("CMD_VIA_SET_KEYCODE"), 0u);
    EXPECT_EQ(folders, (QStringList{layout_file_folder(), layout_file_folder()}));
    // Exit went through the close handling, which stores the geometry.
    EXPECT_TRUE(stored("size").isValid());
}

// The layout file dialogs open in the documents folder the desktop names
// (XDG user dirs), or the home folder when it does not exist.
TEST_F(Menus, LayoutFileDialogsOpenInTheDocumentsFolder)
{
    QTemporaryDir tmp;
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", tmp.path().toUtf8());
    const QString docs = tmp.path() + "/文档";
    auto name_documents = [&](const QString &folder) {
        QFile f(tmp.path() + "/user-dirs.dirs");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(("XDG_DOCUMENTS_DIR=\"" + folder + "\"\n").toUtf8());
    };
    name_documents(docs);
    EXPECT_EQ(layout_file_folder(), QDir::homePath()) << "named but missing";
    ASSERT_TRUE(QDir().mkpath(docs));
    EXPECT_EQ(layout_file_folder(), docs);
    qputenv("XDG_CONFIG_HOME", config);
}

TEST_F(Menus, SecurityShortcutsDoNothingWhileTheMenuIsHidden)
{
    start({bootloader(), sixty_knob()});
    ASSERT_FALSE(window->security_menu->menuAction()->isVisible());
    window->show();
    QApplication::setActiveWindow(window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    sim->clear_exchanges();
    for (const char *keys : {"Ctrl+L", "Ctrl+U", "Ctrl+B"})
        QTest::keySequence(window.get(), QKeySequence(QString::fromLatin1(keys)));
    EXPECT_EQ(sim->exchanges().size(), 0u);
    EXPECT_FALSE(firmware_locked(1));
}

} // namespace
