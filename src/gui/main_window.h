// The main window: device chooser and refresh button on top, one tab per
// editor that applies to the selected device, the no-device page, and the
// shared keycode tray at the bottom.
#pragma once

#include "core/device/nolt_device.h"
#include "gui/app_context.h"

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
class KeymapEditor;
class LayoutEditor;
class MacroRecorder;
class MatrixTest;
class TapDance;
class Combos;
class KeyOverride;
class AltRepeatKey;
class EditorContainer;
class FirmwareFlasher;
class ShowcasePage;

struct RestoreReport;

// The message shown after a restore: what was written, then what was skipped and why.
QString restore_report_text(const RestoreReport &report);

// The folder the layout file dialogs open in: the user's documents folder when
// it exists, else the home folder.
QString layout_file_folder();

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

    void lock_ui();
    void unlock_ui();
    void rebuild();
    void refresh_tabs();

    // One row of the tab table: the label (shown translated) and its editor,
    // which the window owns.
    struct TabRow {
        const char *label;
        BasicEditor *editor;
    };

    ApplicationContext appctx;
    int ui_lock_count = 0;
    QComboBox *combobox_devices;
    QToolButton *btn_refresh_devices;
    std::vector<TabRow> editors;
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
    QPointer<EditorContainer> current_tab;
    QWidget *tray_keycodes;
    QWidget *no_device_page;
    QLabel *lbl_no_devices;
    // Takes the place of lbl_no_devices while the selected device failed to load.
    QLabel *lbl_load_error;
    QToolButton *btn_experience_virtual;
    Autorefresh *autorefresh;
    QString cache_path;
    // Why the selected device could not be loaded; empty when it loaded (or
    // none is selected). A device that failed gets no editor.
    QString load_error;

    // The menu bar: its menus, the entries the window changes later or that
    // tests trigger, and the exclusive groups of the choice menus.
    QMenu *file_menu;
    QMenu *keyboard_layout_menu;
    QMenu *security_menu;
    QMenu *language_menu;
    QMenu *theme_menu;
    QMenu *about_menu;
    QAction *layout_load_act;
    QAction *layout_save_act;
    QAction *exit_act;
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

    // Shows a warning box with an empty title; tests replace it for every window.
    using WarningReporter = std::function<void(const QString &)>;
    static void set_warning_reporter(WarningReporter reporter);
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
    void change_keyboard_layout(int index);
    void unlock_keyboard();
    void lock_keyboard();
    void reboot_to_bootloader();
    void on_language_changed(QAction *action);
    void set_theme(const QString &name);
    void about_nolt();
    void about_keyboard();
    void about_lumo();

  protected:
    void closeEvent(QCloseEvent *event) override;

  private:
    std::shared_ptr<NoltDevice> current_device() const;
    // The device the editors are built for: the current one, unless it failed to load.
    std::shared_ptr<NoltDevice> editor_device() const;
    template <typename Editor, typename... Args> Editor *create_editor(Args &&...args);
    void restore_geometry();
    void build_no_device_page();
    void build_menus();
    // The loaded keyboard the menu commands act on, or none.
    NoltKeyboard *current_keyboard() const;
    std::shared_ptr<Keyboard> shown_keyboard() const;
    // After an event loop of a command: whether its keyboard is still the one
    // shown. When it is not, the user is told that nothing was written.
    bool still_shows(const std::weak_ptr<Keyboard> &keyboard);
    // Security and about-keyboard entries for the device now selected.
    void update_menus();
    // A non-blocking message box, kept in message_box.
    void show_message(const QString &title, const QString &text);
    void load_cached_via_stack();
    // The tabs, the no-device page or the reason a device failed, as the state asks.
    void show_device_pages();
    // Runs the unlock dialog for a keyboard that reports an unlock in progress,
    // then reads the keyboard again; a failure counts as a failed load.
    void finish_unlock_in_progress();
    // Shows the keycodes of the keyboard in the editors (its own set).
    void select_shown_keycodes();
    // Takes the current device as failed to load: closes it, keeps the reason
    // for its page and shows the warning.
    void fail_load(const std::string &why);

    // The editors, through the widgets whose layouts they are, in creation
    // order; deleted only with the window. Pages show them and never own them.
    std::vector<std::unique_ptr<QWidget>> editor_hosts_;
    std::vector<QPointer<EditorContainer>> pages_;
};

} // namespace nolt
