#include "gui/unlocker.h"

#include "core/clock.h"
#include "core/error.h"
#include "core/protocol/keyboard_comm.h"
#include "gui/i18n.h"
#include "gui/prompts.h"
#include "gui/widgets/keyboard_widget.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>
#include <QVBoxLayout>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace nolt
{

QPointer<KeyboardSession> Unlocker::global_session;
std::optional<int> Unlocker::dlg_retval;
int Unlocker::poll_interval_ms = 200;

namespace
{
Unlocker *g_active = nullptr;

// Holds the session's UI lock for the life of the wait, also when it ends in an error.
class UiLock
{
  public:
    explicit UiLock(KeyboardSession *s) : session(s)
    {
        if (session)
            session->lock_ui();
    }
    ~UiLock()
    {
        if (session)
            session->unlock_ui();
    }
    UiLock(const UiLock &) = delete;
    UiLock &operator=(const UiLock &) = delete;

  private:
    QPointer<KeyboardSession> session;
};
} // namespace

Unlocker::Unlocker(Keyboard &kb) : keyboard(kb)
{
    // Not owned: the dialog lives inside unlock(), while its caller holds the keyboard.
    choices.set_keyboard(std::shared_ptr<const Keyboard>(std::shared_ptr<const Keyboard>(), &kb));
    const QColor background = QApplication::palette().color(QPalette::Button).lighter(130);
    setStyleSheet(QStringLiteral("background-color: %1").arg(background.name()));

    auto *layout = new QVBoxLayout(this);
    for (const char *text :
         {"In order to proceed, the keyboard must be set into unlocked mode.\nYou should only perform this "
          "operation on computers that you trust.",
          "To exit this mode, you will need to replug the keyboard\nor select Security->Lock from the menu.",
          "Press and hold the following keys until the progress bar below fills up:"}) {
        auto *label = new QLabel(nolt::tr("Unlocker", text));
        label->setWordWrap(false);
        layout->addWidget(label);
    }

    keyboard_reference = new KeyboardWidget(&choices);
    keyboard_reference->set_enabled(false);
    keyboard_reference->set_scale(0.5);
    layout->addWidget(keyboard_reference, 0, Qt::AlignHCenter);

    progress = new QProgressBar();
    layout->addWidget(progress);

    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    update_reference();
    connect(&timer, &QTimer::timeout, this, &Unlocker::poller);
    start();
}

Unlocker::~Unlocker()
{
    if (g_active == this)
        g_active = nullptr;
}

Unlocker *Unlocker::active()
{
    return g_active;
}

void Unlocker::update_reference()
{
    keyboard_reference->set_keys(keyboard.keys, keyboard.encoders);
    keyboard_reference->update_layout();
    const auto keys = keyboard.get_unlock_keys();
    const std::set<std::pair<int, int>> hold(keys.begin(), keys.end());
    for (drawn::KeyWidget *w : keyboard_reference->widgets)
        if (w->desc.row && w->desc.col && hold.count({*w->desc.row, *w->desc.col}))
            w->setOn(true);
    keyboard_reference->update();
    keyboard_reference->updateGeometry();
}

void Unlocker::start()
{
    progress->setMaximum(1);
    progress->setValue(0);
    keyboard.unlock_start();
    timer.start(poll_interval_ms);
}

void Unlocker::poller()
{
    if (finished_)
        return;
    Bytes reply;
    try {
        reply = keyboard.unlock_poll();
    } catch (...) {
        // The keyboard stopped answering: give up the wait and report the error to the caller.
        give_up(std::current_exception());
        return;
    }
    reply.resize(std::max<size_t>(reply.size(), 3), 0);
    if (reply[0] == 1) {
        progress->setValue(progress->maximum());
        timer.stop();
        finished_ = true;
        accept();
        return;
    }
    if (reply[1] == 0) {
        // Neither unlocked nor unlocking: the keyboard dropped the unlock (it
        // was power-cycled, say), and no holding of keys will finish it. It is
        // started once more; a second drop ends the wait.
        if (restarted_) {
            give_up(std::make_exception_ptr(Error(ErrorKind::UnlockDropped)));
            return;
        }
        restarted_ = true;
        try {
            start();
        } catch (...) {
            give_up(std::current_exception());
        }
        return;
    }
    const int counter = reply[2];
    progress->setMaximum(std::max(progress->maximum(), counter));
    progress->setValue(progress->maximum() - counter);
}

void Unlocker::give_up(std::exception_ptr why)
{
    failure = std::move(why);
    timer.stop();
    finished_ = true;
    done(QDialog::Rejected);
}

void Unlocker::keyPressEvent(QKeyEvent *event)
{
    // No key closes the dialog; only a completed unlock does.
    event->accept();
}

void Unlocker::closeEvent(QCloseEvent *event)
{
    if (finished_)
        event->accept();
    else
        event->ignore();
}

void Unlocker::reject()
{
    if (finished_)
        QDialog::reject();
}

void Unlocker::install(KeyboardSession *session)
{
    global_session = session;
}

Edit Unlocker::apply_edit(Keyboard &keyboard, const Edit &edit)
{
    // A locked keyboard would drop the write without a word, and the image
    // would claim it: an unlock that did not complete sends nothing.
    if (keyboard.needs_unlock(edit) && !unlock(keyboard))
        throw Error(ErrorKind::NotUnlocked);
    return keyboard.apply(edit);
}

void Unlocker::on_dialog_finished(int retval)
{
    dlg_retval = retval;
}

bool Unlocker::unlock(Keyboard &keyboard)
{
    if (prompts().unlock)
        return prompts().unlock(keyboard);
    if (keyboard.get_unlock_status() == 1)
        return true;

    dlg_retval.reset();
    Unlocker dialog(keyboard);
    connect(&dialog, &QDialog::finished, &Unlocker::on_dialog_finished);
    g_active = &dialog;
    {
        UiLock ui_lock(global_session);
        dialog.setModal(true);
        dialog.show();
        while (!dlg_retval) {
            clock::sleep_ms(50);
            QCoreApplication::processEvents();
        }
    }
    g_active = nullptr;
    dialog.hide();
    if (dialog.failure)
        std::rethrow_exception(dialog.failure);
    return *dlg_retval == QDialog::Accepted;
}

} // namespace nolt
