// The unlock dialog: shows which keys to hold and fills a progress bar as the
// keyboard's own counter runs down. Every protected operation calls
// Unlocker::unlock first; it returns at once when the keyboard is unlocked.
#pragma once

#include "core/protocol/edit.h"
#include "gui/keyboard_session.h"
#include "gui/widgets/keyboard_widget.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <functional>
#include <optional>

class QProgressBar;

namespace nolt
{

class Keyboard;
class KeyboardSession;

// The error that ends the wait when the keyboard drops the unlock a second time.
constexpr const char *UNLOCK_DROPPED = "The keyboard stopped the unlock before it was complete.";

class Unlocker : public QDialog
{
    Q_OBJECT
  public:
    // Builds the dialog and starts the unlock on the keyboard.
    explicit Unlocker(Keyboard &keyboard);
    ~Unlocker() override;

    // True when the keyboard was unlocked already or the dialog completed. A
    // keyboard that stops answering closes the dialog, releases the window and
    // throws the transport's error, so the caller sends nothing protected.
    static bool unlock(Keyboard &keyboard);
    // Applies an edit to the keyboard, running the unlock first where the
    // edit needs it (the bootloader key, the macro buffer). Every editor
    // writes through here.
    static Edit apply_edit(Keyboard &keyboard, const Edit &edit);
    static void on_dialog_finished(int retval);
    // Registers the session whose UI lock a waiting unlock holds.
    static void install(KeyboardSession *session);
    // The dialog now waiting, or none (tests drive it through this).
    static Unlocker *active();

    // Set by the main window at construction.
    static QPointer<KeyboardSession> global_session;
    static std::optional<int> dlg_retval;
    // Interval of the poll timer; tests raise it and call poller() themselves.
    static int poll_interval_ms;

    // One poll of the keyboard's counter.
    void poller();

    KeyboardChoices choices;
    KeyboardWidget *keyboard_reference;
    QProgressBar *progress;
    QTimer timer;

  protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

  private:
    void update_reference();
    void start();
    // Ends the wait; unlock() rethrows `why` to its caller.
    void give_up(std::exception_ptr why);

    Keyboard &keyboard;
    std::exception_ptr failure;
    bool finished_ = false;
    bool restarted_ = false; // the unlock was started again after the keyboard dropped it
};

} // namespace nolt
