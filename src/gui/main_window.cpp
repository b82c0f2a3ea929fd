#include "gui/main_window.h"
#include "gui/config_history_dialog.h"

#include "core/device/util.h"
#include "core/file_read.h"
#include "core/format.h"
#include "core/keymap/keymaps.h"
#include "core/log.h"
#include "core/protocol/keyboard_comm.h"
#include "core/protocol/layout_file.h"
#include "gui/about_keyboard.h"
#include "gui/constants.h"
#include "gui/custom_pages.h"
#include "gui/editor/alt_repeat_key.h"
#include "gui/editor/basic_editor.h"
#include "gui/editor/combos.h"
#include "gui/editor/firmware_flasher.h"
#include "gui/editor/key_override.h"
#include "gui/editor/keymap_editor.h"
#include "gui/editor/layout_editor.h"
#include "gui/editor/macro_recorder.h"
#include "gui/editor/matrix_test.h"
#include "gui/editor/qmk_settings.h"
#include "gui/editor/rgb_configurator.h"
#include "gui/editor/tap_dance.h"
#include "gui/error_text.h"
#include "gui/i18n.h"
#include "gui/i18n_dict.h"
#include "gui/keyboard_session.h"
#include "gui/keycode_display.h"
#include "gui/layout_report.h"
#include "gui/links.h"
#include "gui/preferences.h"
#include "gui/prompts.h"
#include "gui/themes.h"
#include "gui/undo_text.h"
#include "gui/unlocker.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

#include <string>
#include <utility>

namespace nolt
{
namespace
{
constexpr char CONTEXT[] = "MainWindow";

// Shows `first` and hides `second` when `first_shown`, the reverse otherwise;
// always hiding before showing (see show_device_pages).
void show_one_of(QWidget *first, QWidget *second, bool first_shown)
{
    QWidget *shown = first_shown ? first : second;
    QWidget *hidden = first_shown ? second : first;
    hidden->hide();
    shown->show();
}

// A busy cursor while an exchange waits to try a silent keyboard again. Only
// exchanges of the GUI thread show it; the cursor belongs to that thread.
void show_retry_wait(bool waiting)
{
    if (!QCoreApplication::instance() || QThread::currentThread() != QCoreApplication::instance()->thread())
        return;
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
} // namespace

bool window_fits(const QRect &desktop, const QPoint &pos, const QSize &size)
{
    return desktop.contains(QRect(pos, size));
}

template <typename Page, typename... Args> Page *MainWindow::create_page(Args &&...args)
{
    auto *page = new Page(std::forward<Args>(args)...);
    owned_pages_.emplace_back(page);
    return page;
}

MainWindow::MainWindow(const ApplicationContext &ctx, bool start_refresh_thread, QWidget *parent)
    : QMainWindow(parent), appctx(ctx), session(new KeyboardSession(this))
{
    QmkSettings::initialize(appctx); // a missing or broken settings schema stops the start
    set_retry_observer(show_retry_wait);
    setWindowTitle(QString::fromUtf8(APP_TITLE));
    restore_geometry();
    Theme::set_theme(Preferences::theme());

    combobox_devices = new QComboBox();
    combobox_devices->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(combobox_devices, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &MainWindow::on_device_selected);
    btn_refresh_devices = new QToolButton();
    btn_refresh_devices->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btn_refresh_devices->setText(nolt::tr(CONTEXT, "Refresh"));
    connect(btn_refresh_devices, &QToolButton::clicked, this, &MainWindow::on_click_refresh);
    connect(session, &KeyboardSession::devices_updated, this, &MainWindow::on_devices_updated);
    connect(session, &KeyboardSession::warning, this, &MainWindow::show_warning);
    connect(session, &KeyboardSession::ui_locked, this, &MainWindow::on_ui_locked);
    connect(session, &KeyboardSession::history_changed, this, &MainWindow::update_edit_menu);
    auto *top = new QHBoxLayout();
    top->addWidget(combobox_devices);
    top->addWidget(btn_refresh_devices);

    // One page of every editor, owned by the window for its whole life.
    layout_editor = create_page<LayoutEditor>();
    keymap_editor = create_page<KeymapEditor>(layout_editor);
    matrix_test = create_page<MatrixTest>();
    macro_recorder = create_page<MacroRecorder>();
    auto *rgb_configurator = create_page<RGBConfigurator>();
    tap_dance = create_page<TapDance>();
    combos = create_page<Combos>();
    key_override = create_page<KeyOverride>();
    alt_repeat_key = create_page<AltRepeatKey>();
    auto *qmk_settings = create_page<QmkSettings>();
    firmware_flasher = create_page<FirmwareFlasher>(session);
    showcase_page = create_page<ShowcasePage>(appctx.get_resource(QStringLiteral("lumo.png")),
                                              links::home_url(), links::showcase_url());
    // The tab table: a new tab is one row here.
    pages = {
        {"Keymap", keymap_editor},
        {"Layout", layout_editor},
        {"Macros", macro_recorder},
        {"Lighting", rgb_configurator},
        {"Tap Dance", tap_dance},
        {"Combos", combos},
        {"Key Overrides", key_override},
        {"Alt Repeat Key", alt_repeat_key},
        {"QMK Settings", qmk_settings},
        {"Matrix tester", matrix_test},
        {"Firmware updater", firmware_flasher},
        {"Buy Keyboard", showcase_page},
    };
    Unlocker::install(session);
    for (const TabRow &row : pages)
        connect(row.page, &BasicEditor::unsaved_changed, this, &MainWindow::update_edit_menu);

    tabs = new QTabWidget();
    connect(tabs, &QTabWidget::currentChanged, this, &MainWindow::on_tab_changed);
    auto *tray = new TabbedKeycodes(nullptr, true); // made when first opened
    tray->make_tray();
    tray_keycodes = tray;
    refresh_tabs();

    build_no_device_page();

    auto *central = new QWidget();
    auto *layout = new QVBoxLayout(central);
    layout->addLayout(top);
    layout->addWidget(tabs, 1);
    layout->addWidget(no_device_page, 1);
    layout->addWidget(tray_keycodes, 1);
    tray_keycodes->hide();
    tabs->hide();
    setCentralWidget(central);

    build_menus();

    session->start(start_refresh_thread);
}

MainWindow::~MainWindow()
{
    // Stop the refresh thread before the widgets its signals reach go away.
    session->stop();
    set_retry_observer(nullptr);
    disconnect(tabs, nullptr, this, nullptr);
    current_page = nullptr;
    // The pages go before the rest of the window, newest first (the keymap
    // editor listens to the layout editor); the tab widget just loses them.
    while (!owned_pages_.empty())
        owned_pages_.pop_back();
}

void MainWindow::restore_geometry()
{
    const QSize size = Preferences::window_size();
    resize(size);
    if (const std::optional<QPoint> pos = Preferences::window_pos()) {
        QRect desktop;
        if (QScreen *screen = QGuiApplication::primaryScreen())
            desktop = screen->virtualGeometry();
        if (window_fits(desktop, *pos, size))
            move(*pos);
    }
    if (Preferences::window_maximized())
        setWindowState(windowState() | Qt::WindowMaximized);
}

void MainWindow::build_no_device_page()
{
    QString text;
    const QString logo = appctx.get_resource(QStringLiteral("lumo.png"));
    if (QFileInfo::exists(logo)) {
        QString path = QFileInfo(logo).absoluteFilePath();
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        text += QStringLiteral("<img src=\"file:///%1\" width=\"200\" height=\"200\"><br><br>").arg(path);
    }
    text += nolt::tr(CONTEXT, no_device_message(links::shop_url()));

    no_device_page = new QWidget();
    lbl_no_devices = new QLabel(text);
    lbl_no_devices->setTextFormat(Qt::RichText);
    lbl_no_devices->setAlignment(Qt::AlignCenter);
    lbl_no_devices->setOpenExternalLinks(true);
    lbl_load_error = new QLabel();
    lbl_load_error->setTextFormat(Qt::RichText);
    lbl_load_error->setAlignment(Qt::AlignCenter);
    lbl_load_error->setWordWrap(true);
    lbl_load_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    lbl_load_error->hide();
    btn_experience_virtual = new QToolButton();
    btn_experience_virtual->setText(QString::fromUtf8("体验虚拟键盘"));
    btn_experience_virtual->setCursor(Qt::PointingHandCursor);
    btn_experience_virtual->setVisible(OFFER_VIRTUAL_KEYBOARD);
    connect(btn_experience_virtual, &QToolButton::clicked, this, &MainWindow::on_experience_virtual);

    auto *v = new QVBoxLayout(no_device_page);
    v->addStretch();
    v->addWidget(lbl_no_devices, 0, Qt::AlignHCenter);
    v->addWidget(lbl_load_error);
    v->addStretch();
    v->addWidget(btn_experience_virtual, 0, Qt::AlignRight);
}

void MainWindow::show_warning(const QString &text)
{
    if (prompts().warning) {
        prompts().warning(text);
        return;
    }
    // Not waited for: a box running its own event loop here would let the next
    // device list arrive in the middle of a selection.
    auto *box = new QMessageBox(QMessageBox::Warning, QString(), text, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void MainWindow::on_click_refresh()
{
    session->refresh();
}

void MainWindow::on_devices_updated(nolt::DeviceList devices, bool hard_refresh)
{
    {
        QSignalBlocker blocker(combobox_devices);
        combobox_devices->clear();
        const auto current = session->current_device();
        for (const auto &d : devices) {
            combobox_devices->addItem(QString::fromStdString(d->title()));
            if (current && d->desc.path == current->desc.path)
                combobox_devices->setCurrentIndex(combobox_devices->count() - 1);
        }
    }
    show_device_pages();
    if (hard_refresh)
        on_device_selected();
}

void MainWindow::show_device_pages()
{
    const bool any = combobox_devices->count() > 0;
    const bool failed = any && !session->load_error().isEmpty();
    if (failed) {
        const auto device = session->current_device();
        const std::string title = device ? device->title() : std::string();
        const QString heading =
            QString::fromStdString(format(nolt::tr(CONTEXT, std::string("Could not load {}")), title));
        const QString hint =
            nolt::tr(CONTEXT, "Choose another device above, or press \"Refresh\" to try again.");
        QString reason = session->load_error().toHtmlEscaped();
        reason.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
        lbl_load_error->setText(QStringLiteral("<b>%1</b><br><br>%2<br><br>%3")
                                    .arg(heading.toHtmlEscaped(), reason, hint.toHtmlEscaped()));
    }
    // What goes is hidden before what comes is shown: showing a widget lays
    // the window out at once, and with both pages shown the window would grow
    // to hold them and keep that size.
    show_one_of(lbl_load_error, lbl_no_devices, failed);
    show_one_of(tabs, no_device_page, any && !failed);
}

void MainWindow::on_device_selected()
{
    session->select(combobox_devices->currentIndex());
    rebuild();
    refresh_tabs();
    show_device_pages();
}

void MainWindow::rebuild()
{
    session->finish_unlock_in_progress();
    select_shown_keycodes();
    update_menus();
    auto rebuild_pages = [this] {
        const auto device = session->editor_device();
        for (const TabRow &row : pages)
            row.page->rebuild(device);
    };
    try {
        rebuild_pages();
    } catch (const std::exception &e) {
        // Some pages read the keyboard again as they are built: a keyboard
        // that stops answering there failed to load like one that stopped
        // earlier. No page keeps a part of it.
        session->fail_load(e);
        update_menus();
        rebuild_pages();
        refresh_tabs();
        show_device_pages();
    }
}

void MainWindow::select_shown_keycodes()
{
    // The palette, the key labels and the Any-keycode dialog speak for the
    // keyboard shown; each keyboard keeps its own set, made when it loaded.
    const auto kb = session->shown_keyboard();
    if (kb && kb->keycode_set())
        select_keycode_set(kb->keycode_set());
}

void MainWindow::refresh_tabs()
{
    // The shown page stops being shown while the tabs change.
    on_tab_changed(-1);
    {
        QSignalBlocker blocker(tabs);
        int position = 0;
        for (const TabRow &row : pages) {
            const bool shown = row.page->valid();
            const int at = tabs->indexOf(row.page);
            if (shown && at < 0)
                tabs->insertTab(position, row.page, nolt::tr(CONTEXT, row.title));
            else if (!shown && at >= 0)
                tabs->removeTab(at);
            if (shown)
                ++position;
        }
        if (tabs->count() > 0)
            tabs->setCurrentIndex(0);
    }
    on_tab_changed(tabs->currentIndex());
}

void MainWindow::on_tab_changed(int index)
{
    TabbedKeycodes::close_tray();
    auto *page = index >= 0 ? qobject_cast<BasicEditor *>(tabs->widget(index)) : nullptr;
    if (current_page)
        current_page->deactivate();
    if (page)
        page->activate();
    current_page = page;
}

void MainWindow::on_experience_virtual()
{
    std::string data;
    try {
        data = read_regular_file(
            QFile::encodeName(appctx.get_resource(QStringLiteral("ostra_nolt_keyboard.json"))).toStdString(),
            JSON_FILE_MAX_BYTES);
    } catch (const FileReadError &) {
        log::warning("on_experience_virtual: 内置 40% 配列资源缺失");
        return;
    }
    session->load_dummy(QByteArray::fromStdString(data));
}

void MainWindow::on_ui_locked(bool locked)
{
    tabs->setEnabled(!locked);
    combobox_devices->setEnabled(!locked);
    btn_refresh_devices->setEnabled(!locked);
}

void MainWindow::build_menus()
{
    QMenuBar *bar = menuBar();

    file_menu = bar->addMenu(nolt::tr("Menu", "File"));
    layout_load_act = file_menu->addAction(nolt::tr("MenuFile", "Load saved layout..."));
    layout_load_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+O")));
    connect(layout_load_act, &QAction::triggered, this, &MainWindow::on_layout_load);
    layout_save_act = file_menu->addAction(nolt::tr("MenuFile", "Save current layout..."));
    layout_save_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+S")));
    connect(layout_save_act, &QAction::triggered, this, &MainWindow::on_layout_save);
    // The snapshots kept of the keyboard shown.
    config_history_act = file_menu->addAction(nolt::tr("MenuFile", "Configuration history..."));
    connect(config_history_act, &QAction::triggered, this, &MainWindow::on_config_history);
    file_menu->addSeparator();
    exit_act = file_menu->addAction(nolt::tr("MenuFile", "Exit"));
    exit_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+Q")));
    connect(exit_act, &QAction::triggered, this, &MainWindow::close);

    // Undo and redo of changes to the keyboard. A text field with the focus
    // takes these keys for its own text (Qt lets it override the shortcut).
    edit_menu = bar->addMenu(nolt::tr("Menu", "Edit"));
    undo_act = edit_menu->addAction(nolt::tr(CONTEXT, "Undo"));
    undo_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+Z")));
    connect(undo_act, &QAction::triggered, this, &MainWindow::undo_change);
    redo_act = edit_menu->addAction(nolt::tr(CONTEXT, "Redo"));
    redo_act->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y"))});
    connect(redo_act, &QAction::triggered, this, &MainWindow::redo_change);
    // Disabled entries keep their tooltip in the menu.
    edit_menu->setToolTipsVisible(true);
    update_edit_menu();

    // National layouts: the stored one is checked and its labels put in force
    // at once; an unknown or missing name leaves "QWERTY" checked and the labels as they are.
    keyboard_layout_menu = bar->addMenu(nolt::tr("Menu", "Keyboard layout"));
    keyboard_layout_group = new QActionGroup(this);
    keyboard_layout_group->setExclusive(true);
    const QString stored_keymap = Preferences::keymap();
    const auto &layouts = keymaps();
    for (size_t i = 0; i < layouts.size(); ++i) {
        const QString name = QString::fromStdString(layouts[i].name);
        QAction *act = keyboard_layout_menu->addAction(nolt::tr("KeyboardLayout", name));
        act->setCheckable(true);
        keyboard_layout_group->addAction(act);
        const int index = int(i);
        connect(act, &QAction::triggered, this, [this, index] { change_keyboard_layout(index); });
        if (name == stored_keymap) {
            change_keyboard_layout(index);
            act->setChecked(true);
        }
    }
    if (!keyboard_layout_group->checkedAction() && !keyboard_layout_group->actions().isEmpty())
        keyboard_layout_group->actions().first()->setChecked(true);

    security_menu = bar->addMenu(nolt::tr("Menu", "Security"));
    security_unlock_act = security_menu->addAction(nolt::tr("MenuSecurity", "Unlock"));
    security_unlock_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+U")));
    connect(security_unlock_act, &QAction::triggered, this, &MainWindow::unlock_keyboard);
    security_lock_act = security_menu->addAction(nolt::tr("MenuSecurity", "Lock"));
    security_lock_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    connect(security_lock_act, &QAction::triggered, this, &MainWindow::lock_keyboard);
    security_reboot_sep = security_menu->addSeparator();
    security_reboot_act = security_menu->addAction(nolt::tr("MenuSecurity", "Reboot to bootloader"));
    security_reboot_act->setShortcut(QKeySequence(QStringLiteral("Ctrl+B")));
    connect(security_reboot_act, &QAction::triggered, this, &MainWindow::reboot_to_bootloader);

    language_menu = bar->addMenu(nolt::tr("Menu", "Language"));
    language_group = new QActionGroup(this);
    language_group->setExclusive(true);
    const QString language = QString::fromStdString(get_language());
    for (const auto &[label, code] :
         {std::pair<const char *, const char *>{"中文", "zh"}, {"English", "en"}}) {
        QAction *act = language_menu->addAction(QString::fromUtf8(label));
        act->setCheckable(true);
        act->setData(QString::fromLatin1(code));
        act->setChecked(language == QLatin1String(code));
        language_group->addAction(act);
    }
    connect(language_group, &QActionGroup::triggered, this, &MainWindow::on_language_changed);

    theme_menu = bar->addMenu(nolt::tr("Menu", "Theme"));
    theme_group = new QActionGroup(this);
    theme_group->setExclusive(true);
    const QString theme = get_theme();
    for (const QString &name : QStringList{QStringLiteral("System")} + Theme::names()) {
        QAction *act = theme_menu->addAction(nolt::tr("MenuTheme", name));
        act->setCheckable(true);
        act->setChecked(name == theme);
        theme_group->addAction(act);
        connect(act, &QAction::triggered, this, [this, name] { set_theme(name); });
    }
    if (!theme_group->checkedAction())
        theme_group->actions().first()->setChecked(true);

    about_menu = bar->addMenu(nolt::tr("Menu", "About"));
    about_keyboard_act = about_menu->addAction(QString());
    about_keyboard_act->setVisible(false);
    connect(about_keyboard_act, &QAction::triggered, this, &MainWindow::about_keyboard);
    about_nolt_act = about_menu->addAction(nolt::tr("MenuAbout", "About Nolt..."));
    connect(about_nolt_act, &QAction::triggered, this, &MainWindow::about_nolt);
    about_lumo_act = about_menu->addAction(nolt::tr("MenuAbout", "About Lumo"));
    connect(about_lumo_act, &QAction::triggered, this, &MainWindow::about_lumo);

    // Until a keyboard is selected.
    security_menu->menuAction()->setVisible(false);
    layout_load_act->setEnabled(false);
    layout_save_act->setEnabled(false);
}

void MainWindow::update_edit_menu()
{
    if (!undo_act)
        return;
    EditHistory *history = session->history();
    // A page with edits not yet saved would lose them, or show them over what
    // the keyboard gets back: those go first.
    const TabRow *unsaved = nullptr;
    for (const TabRow &row : pages)
        if (row.page->valid() && row.page->has_unsaved_edits()) {
            unsaved = &row;
            break;
        }
    const QString why =
        unsaved ? QString::fromStdString(format_list(
                      nolt::tr(CONTEXT,
                               std::string("Save or revert the unsaved changes on the \"{}\" tab first.")),
                      {nolt::tr(CONTEXT, std::string(unsaved->title))}))
                : QString();
    auto show = [&](QAction *act, bool can, const EditStep *step, const char *plain, const char *named) {
        act->setText(step ? QString::fromStdString(format_list(nolt::tr(CONTEXT, std::string(named)),
                                                               {step_text(step->text).toStdString()}))
                          : nolt::tr(CONTEXT, plain));
        act->setEnabled(can && !unsaved);
        act->setToolTip(can && unsaved ? why : QString());
    };
    const bool can_undo = history && history->can_undo();
    const bool can_redo = history && history->can_redo();
    show(undo_act, can_undo, can_undo ? &history->next_undo() : nullptr, "Undo", "Undo {}");
    show(redo_act, can_redo, can_redo ? &history->next_redo() : nullptr, "Redo", "Redo {}");
}

void MainWindow::undo_change()
{
    step_through_history(true);
}

void MainWindow::redo_change()
{
    step_through_history(false);
}

void MainWindow::step_through_history(bool undo)
{
    // Shortcuts reach here even while a long exchange holds the window.
    update_edit_menu();
    QAction *act = undo ? undo_act : redo_act;
    EditHistory *history = session->history();
    if (!history || !act->isEnabled() || session->ui_lock_count() > 0)
        return;
    // Held for the writes: an unlock they need runs an event loop.
    const std::shared_ptr<Keyboard> kb = history->keyboard();
    const EditHistory::Applier apply = [](Keyboard &k, const Edit &e) { return Unlocker::apply_edit(k, e); };
    const StepOutcome outcome = undo ? history->undo(apply) : history->redo(apply);
    // Every page shows what the keyboard holds now, also after a failure part way.
    if (session->shown_keyboard() == kb)
        for (const TabRow &row : pages)
            if (row.page->valid())
                row.page->show_edits(outcome.applied);
    update_edit_menu();
    if (!outcome.complete()) {
        show_warning(outcome_failure_text(outcome, undo));
        return;
    }
    if (outcome.settings_may_differ)
        show_message(nolt::tr(CONTEXT, "QMK Settings"),
                     nolt::tr(CONTEXT, "The QMK settings this program knows were put back; settings it does "
                                       "not know may still hold the firmware's defaults."));
}

void MainWindow::update_menus()
{
    NoltKeyboard *device = session->current_keyboard();
    security_menu->menuAction()->setVisible(device != nullptr);
    // A layout file needs a keyboard to be saved from or restored onto.
    layout_load_act->setEnabled(device != nullptr);
    layout_save_act->setEnabled(device != nullptr);
    config_history_act->setEnabled(device != nullptr);
    // Only a keyboard with the Nolt protocol has a bootloader to reboot into.
    const bool can_reboot = device && device->keyboard->can_reboot_to_bootloader();
    security_reboot_sep->setVisible(can_reboot);
    security_reboot_act->setVisible(can_reboot);
    security_reboot_act->setEnabled(can_reboot);

    about_keyboard_act->setVisible(false);
    if (device) {
        about_keyboard_act->setText(
            QString::fromStdString(format(nolt::tr(CONTEXT, std::string("About {}...")), device->title())));
        about_keyboard_act->setVisible(true);
    }
}

void MainWindow::on_layout_load()
{
    const std::weak_ptr<Keyboard> chosen_for = session->shown_keyboard();
    const QString folder = layout_file_folder();
    const QString path =
        prompts().open_layout_file
            ? prompts().open_layout_file(folder)
            : QFileDialog::getOpenFileName(this, QString(), folder, QString::fromLatin1(LAYOUT_FILE_FILTER));
    // The dialog ran an event loop: the file goes only onto the keyboard it was chosen for.
    if (!path.isEmpty() && session->still_shows(chosen_for))
        load_layout_file(path);
}

void MainWindow::on_layout_save()
{
    const std::weak_ptr<Keyboard> chosen_for = session->shown_keyboard();
    const QString folder = layout_file_folder();
    QString path;
    if (prompts().save_layout_file) {
        path = prompts().save_layout_file(folder);
    } else {
        QFileDialog dialog(this, QString(), folder);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("nlt"));
        dialog.setNameFilter(QString::fromLatin1(LAYOUT_FILE_FILTER));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    if (!path.isEmpty() && session->still_shows(chosen_for))
        save_layout_file(path);
}

void MainWindow::on_config_history()
{
    if (!session->current_keyboard())
        return;
    if (!config_history_dlg) {
        config_history_dlg = new ConfigHistoryDialog(session, this);
        config_history_dlg->setAttribute(Qt::WA_DeleteOnClose);
        connect(config_history_dlg, &ConfigHistoryDialog::restored, this, &MainWindow::rebuild);
    } else {
        config_history_dlg->reload();
    }
    config_history_dlg->show();
    config_history_dlg->raise();
}

void MainWindow::load_layout_file(const QString &path)
{
    if (!session->current_keyboard())
        return;
    auto refused = [this](const QString &why) {
        show_warning(QString::fromStdString(format(
            nolt::tr(CONTEXT, std::string("The layout file was not restored:\n{}")), why.toStdString())));
    };
    std::string data;
    try {
        data = read_regular_file(QFile::encodeName(path).toStdString(), LAYOUT_FILE_MAX_BYTES);
    } catch (const FileReadError &e) {
        refused(path + QLatin1Char(' ') + error_text(e));
        return;
    }
    std::optional<RestoreReport> report;
    // Held with the step: the restore's question and unlock run event loops.
    const std::shared_ptr<Keyboard> kb = session->shown_keyboard();
    try {
        // The whole restore is one step to undo, named by its file.
        const Keyboard::Step step(*kb,
                                  {"Restore of layout file {}", {QFileInfo(path).fileName().toStdString()}});
        report = keymap_editor->restore_layout(data);
    } catch (const LayoutRestoreError &e) {
        const QString written = e.report.wrote_anything() ? restore_written_text(e.report)
                                                          : nolt::tr(CONTEXT, "Nothing had been written.");
        show_warning(QString::fromStdString(format(
            nolt::tr(CONTEXT, std::string("The restore stopped at the {}: {}\nWritten until then:\n{}")),
            nolt::tr(CONTEXT, e.report.stopped_at), cause_text(e).toStdString(), written.toStdString())));
        // Part of the file reached the keyboard: every editor shows what it holds now.
        rebuild();
        return;
    } catch (const std::exception &e) {
        refused(error_text(e));
        return;
    }
    if (!report)
        return; // the user kept the keyboard as it was
    rebuild();
    if (!report->complete()) {
        show_warning(nolt::tr(CONTEXT, "The keyboard did not take the whole layout file.") +
                     QStringLiteral("\n\n") + restore_report_text(*report));
        return;
    }
    show_message(nolt::tr(CONTEXT, "Layout restored"), restore_report_text(*report));
}

void MainWindow::save_layout_file(const QString &path)
{
    if (!session->current_keyboard())
        return;
    try {
        write_file_atomically(QFile::encodeName(path).toStdString(), keymap_editor->save_layout());
    } catch (const std::exception &e) {
        show_warning(QString::fromStdString(format(
            nolt::tr(CONTEXT, std::string("The layout was not saved:\n{}")), error_text(e).toStdString())));
        return;
    }
    // A layout file holds actions: macros whose bytes they do not give back are named.
    if (NoltKeyboard *device = session->current_keyboard()) {
        QStringList inexact;
        for (int index : device->keyboard->inexact_macros())
            inexact << QStringLiteral("M%1").arg(index);
        if (!inexact.isEmpty())
            show_warning(QString::fromStdString(format(
                nolt::tr(CONTEXT, std::string("The layout was saved, but these macros hold bytes a layout "
                                              "file cannot keep exactly; they are saved as close as their "
                                              "actions allow: {}")),
                inexact.join(QStringLiteral(", ")).toStdString())));
    }
}

void MainWindow::change_keyboard_layout(int index)
{
    const auto &layouts = keymaps();
    if (index < 0 || size_t(index) >= layouts.size())
        return;
    Preferences::set_keymap(QString::fromStdString(layouts[size_t(index)].name));
    KeycodeDisplay::set_keymap_override(*layouts[size_t(index)].table);
}

void MainWindow::unlock_keyboard()
{
    if (NoltKeyboard *device = session->current_keyboard())
        Unlocker::unlock(*device->keyboard);
}

void MainWindow::lock_keyboard()
{
    if (NoltKeyboard *device = session->current_keyboard())
        device->keyboard->lock();
}

void MainWindow::reboot_to_bootloader()
{
    NoltKeyboard *device = session->current_keyboard();
    if (!device || !device->keyboard->can_reboot_to_bootloader())
        return;
    // Held while the dialog runs: a device list arriving meanwhile may replace the device.
    const std::shared_ptr<Keyboard> keyboard = device->keyboard;
    Unlocker::unlock(*keyboard);
    if (session->still_shows(keyboard))
        keyboard->reset();
}

void MainWindow::on_language_changed(QAction *action)
{
    set_language(action->data().toString().toStdString());
    show_message(nolt::tr("Menu", "Language"),
                 nolt::tr(CONTEXT, "Language changed. Please restart the application to fully apply."));
}

QString MainWindow::get_theme()
{
    return Preferences::theme();
}

void MainWindow::set_theme(const QString &name)
{
    Theme::set_theme(name);
    Preferences::set_theme(name);
    show_message(QString(),
                 nolt::tr(CONTEXT, "In order to fully apply the theme you should restart the application."));
}

void MainWindow::about_nolt()
{
    const QString version = QCoreApplication::applicationVersion();
    const QString runtime = QStringLiteral("C++%1, %2")
                                .arg(__cplusplus / 100 % 100)
                                .arg(QString::fromLatin1(__VERSION__).toHtmlEscaped());
    const QString product = links::product_url();
    const QString text =
        QStringList{
            (QStringLiteral("Nolt ") + version).toHtmlEscaped(),
            runtime,
            QStringLiteral("Qt ") + QStringLiteral(QT_VERSION_STR),
            QStringLiteral("This program comes with ABSOLUTELY NO WARRANTY; it is distributed under the "
                           "terms of the licence that accompanies it."),
            QStringLiteral("<a href=\"%1\">%1</a>").arg(product),
        }
            .join(QStringLiteral("<br><br>"));
    if (about_nolt_box)
        about_nolt_box->close();
    about_nolt_box =
        new QMessageBox(QMessageBox::Information, QStringLiteral("About Nolt"), text, QMessageBox::Ok, this);
    about_nolt_box->setTextFormat(Qt::RichText);
    about_nolt_box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    about_nolt_box->setAttribute(Qt::WA_DeleteOnClose);
    about_nolt_box->setModal(true);
    about_nolt_box->show();
}

void MainWindow::about_keyboard()
{
    NoltKeyboard *device = session->current_keyboard();
    if (!device)
        return;
    if (about_keyboard_dlg)
        about_keyboard_dlg->close();
    about_keyboard_dlg = new AboutKeyboard(*device, this);
    about_keyboard_dlg->setAttribute(Qt::WA_DeleteOnClose);
    about_keyboard_dlg->setModal(true);
    about_keyboard_dlg->show();
}

void MainWindow::about_lumo()
{
    if (about_lumo_dlg)
        about_lumo_dlg->close();
    about_lumo_dlg = new AboutLumo(appctx.get_resource(QStringLiteral("lumo.png")), links::home_url(), this);
    about_lumo_dlg->setAttribute(Qt::WA_DeleteOnClose);
    about_lumo_dlg->show();
}

void MainWindow::show_message(const QString &title, const QString &text)
{
    // Not waited for, like the warnings: the window goes on with its events.
    auto *box = new QMessageBox(QMessageBox::Information, title, text, QMessageBox::Ok, this);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    message_box = box;
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    // Closing would leave the keyboard half written and its layout unrestored.
    if (firmware_flasher && firmware_flasher->busy()) {
        event->ignore();
        show_warning(nolt::tr(CONTEXT, "A firmware update is running. Wait until it ends before closing "
                                       "the window."));
        return;
    }
    Preferences::set_window_geometry(size(), pos(), isMaximized());
    event->accept();
}

} // namespace nolt
