// The main window: device chooser and refresh button on top, one tab per
// editor page that applies to the selected device, the no-device page, and
// the shared keycode tray at the bottom. What it shows comes from its
// keyboard session; the window builds the menus and the tabs and turns the
// user's commands into calls on the session and the pages.
#pragma once

#include "core/device/nolt_device.h"
#include "gui/app_context.h"
#include "gui/keyboard_session.h"
#include "gui/layout_report.h"

#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QMessageBox;
class QTabWidget;
class QToolButton;
class QWidget;

namespace nolt
{

class AboutKeyboard;
class AboutLumo;
class Autorefresh;
class BasicEditor;
class ConfigHistoryDialog;
class KeymapEditor;
class LayoutEditor;
class MacroRecorder;
class MatrixTest;
class TapDance;
class Combos;
class KeyOverride;
class AltRepeatKey;
class FirmwareFlasher;
class ShowcasePage;

// Whether a window of `size` placed at `pos` lies wholly inside `desktop`.
bool window_fits(const QRect &desktop, const QPoint &pos, const QSize &size);

class MainWindow : public QMainWindow
{
    Q_OBJECT
  public:
    // start_refresh_thread false leaves device passes to explicit requests (tests).
    // The refresh thread starts once the cached definition stack is loaded and
    // the first list has been handled.
    explicit MainWindow(const ApplicationContext &appctx, bool start_refresh_thread = true,
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    // Every page loads the device the session holds now, in tab order.
    void rebuild();
    // Shows the tabs of the pages that apply to that device, hides the others.
    void refresh_tabs();

    // One row of the tab table: the title (shown translated) and its page,
    // which the window owns. The table's order is the tab order and the
    // order the pages load in.
    struct TabRow {
        const char *title;
        BasicEditor *page;
    };

    ApplicationContext appctx;
    KeyboardSession *session;
    QComboBox *combobox_devices;
    QToolButton *btn_refresh_devices;
    std::vector<TabRow> pages;
    LayoutEditor *layout_editor;
    KeymapEditor *keymap_editor;
    MatrixTest *matrix_test;
    TapDance *tap_dance;
    Combos *combos;
    KeyOverride *key_override;
    AltRepeatKey *alt_repeat_key;
    MacroRecorder *macro_recorder;
    FirmwareFlasher *firmware_flasher;
    ShowcasePage *showcase_page;
    QTabWidget *tabs;
    QPointer<BasicEditor> current_page;
    QWidget *tray_keycodes;
    QWidget *no_device_page;
    QLabel *lbl_no_devices;
    // Takes the place of lbl_no_devices while the selected device failed to load.
    QLabel *lbl_load_error;
    QToolButton *btn_experience_virtual;

    // The menu bar: its menus, the entries the window changes later or that
    // tests trigger, and the exclusive groups of the choice menus.
    QMenu *file_menu;
    QMenu *edit_menu = nullptr;
    QMenu *keyboard_layout_menu;
    QMenu *security_menu;
    QMenu *language_menu;
    QMenu *theme_menu;
    QMenu *about_menu;
    QAction *layout_load_act;
    QAction *layout_save_act;
    QAction *config_history_act;
    QPointer<ConfigHistoryDialog> config_history_dlg;
    QAction *exit_act;
    QAction *undo_act = nullptr;
    QAction *redo_act = nullptr;
    QAction *security_unlock_act;
    QAction *security_lock_act;
    QAction *security_reboot_sep;
    QAction *security_reboot_act;
    QAction *about_keyboard_act;
    QAction *about_nolt_act;
    QAction *about_lumo_act;
    QActionGroup *keyboard_layout_group;
    QActionGroup *language_group;
    QActionGroup *theme_group;

    // The information boxes while they are open.
    QPointer<AboutKeyboard> about_keyboard_dlg;
    QPointer<AboutLumo> about_lumo_dlg;
    QPointer<QMessageBox> about_nolt_box;
    // The last message a menu command showed (language, theme), while open.
    QPointer<QMessageBox> message_box;

    // The stored theme name, "Dark" when none is stored.
    QString get_theme();

    // Shows a warning box with an empty title (or prompts().warning).
    void show_warning(const QString &text);

  public slots:
    void on_click_refresh();
    void on_devices_updated(nolt::DeviceList devices, bool hard_refresh);
    void on_device_selected();
    void on_tab_changed(int index);
    void on_experience_virtual();

    // Menu commands.
    void on_layout_load();
    void on_layout_save();
    // What the two commands do once a file is chosen. Failures are shown as
    // warnings; a restore ends with a short report of what it wrote.
    void load_layout_file(const QString &path);
    void save_layout_file(const QString &path);
    // File > Configuration history: the snapshots of the keyboard shown.
    void on_config_history();
    void change_keyboard_layout(int index);
    void unlock_keyboard();
    void lock_keyboard();
    void reboot_to_bootloader();
    void on_language_changed(QAction *action);
    void set_theme(const QString &name);
    void about_nolt();
    void about_keyboard();
    void about_lumo();
    // Takes the last change to the keyboard back, or makes it again; every
    // editor then shows what the keyboard holds. A failure is shown as a warning.
    void undo_change();
    void redo_change();
    // The Edit menu's texts and whether its entries can be used now.
    void update_edit_menu();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    template <typename Page, typename... Args> Page *create_page(Args &&...args);
    void on_ui_locked(bool locked);
    void restore_geometry();
    void build_no_device_page();
    void build_menus();
    // Security and about-keyboard entries for the device now selected.
    void update_menus();
    void step_through_history(bool undo);
    // A non-blocking message box, kept in message_box.
    void show_message(const QString &title, const QString &text);
    // The tabs, the no-device page or the reason a device failed, as the state asks.
    void show_device_pages();
    // Shows the keycodes of the keyboard in the editors (its own set).
    void select_shown_keycodes();

    // The pages in creation order, made once and deleted only with the window
    // (newest first: the keymap editor is told of the layout editor's choices).
    std::vector<std::unique_ptr<BasicEditor>> owned_pages_;
};

} // namespace nolt
