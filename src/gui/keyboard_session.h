// The keyboard the window works on: the device list, the selected device and
// whether it loaded, an unlock the keyboard was found in the middle of, the
// lock that keeps the user's hands off while a long exchange runs, and the
// warnings of all of it. The window shows what the session says; editors
// reach the session, never the window.
#pragma once

#include "core/device/nolt_device.h"
#include "core/protocol/edit_history.h"

#include <QObject>
#include <QString>
#include <exception>
#include <memory>

namespace nolt
{

class Autorefresh;

class KeyboardSession : public QObject
{
    Q_OBJECT
  public:
    explicit KeyboardSession(QObject *parent = nullptr);
    ~KeyboardSession() override;

    // Loads the definition stack cached by an earlier run (or sets a broken
    // one aside), then starts the periodic device passes when asked to.
    void start(bool refresh_thread);
    // Ends the periodic passes (before the window goes).
    void stop();

    // A device pass now; the list arrives through devices_updated.
    void refresh();
    // Opens the device at `index` of the last list (none for -1) and reads
    // it. A device that fails stays selected, without editors: load_error()
    // says why and a warning is emitted.
    void select(int index);
    // A keyboard found in the middle of an unlock finishes it, then is read
    // again; a failure counts as a failed load.
    void finish_unlock_in_progress();
    // Takes the selected device as failed to load: closes it, keeps the
    // reason and warns.
    void fail_load(const std::exception &error);
    // Offers the built-in keyboard as if one were plugged in.
    void load_dummy(const QByteArray &definition);

    std::shared_ptr<NoltDevice> current_device() const;
    // The device the editors are built for: the current one, unless it failed to load.
    std::shared_ptr<NoltDevice> editor_device() const;
    // The loaded keyboard the commands act on, or none.
    NoltKeyboard *current_keyboard() const;
    std::shared_ptr<Keyboard> shown_keyboard() const;
    // After an event loop of a command: whether its keyboard is still the one
    // shown. When it is not, the user is told that nothing was written.
    bool still_shows(const std::weak_ptr<Keyboard> &keyboard);
    // The undo history of the keyboard shown: made when it loads, dropped
    // when another device is selected or it is read afresh from a replug.
    // None without a loaded keyboard.
    EditHistory *history() const;
    // Why the selected device could not be loaded, translated; empty when it
    // loaded or none is selected.
    const QString &load_error() const { return load_error_; }

    // The UI lock, counted: device passes stop and the window takes no input
    // until every holder released it.
    void lock_ui();
    void unlock_ui();
    int ui_lock_count() const { return ui_lock_count_; }

    // Emits warning(text).
    void warn(const QString &text);

    Autorefresh *autorefresh;

  signals:
    void devices_updated(nolt::DeviceList devices, bool hard_refresh);
    void ui_locked(bool locked);
    void warning(const QString &text);
    // The history's steps changed, or the history was replaced.
    void history_changed();

  private:
    void load_cached_via_stack();
    // A new, empty history for the keyboard shown now (none without one).
    void renew_history();

    std::unique_ptr<EditHistory> history_;

    int ui_lock_count_ = 0;
    QString load_error_;
};

} // namespace nolt
