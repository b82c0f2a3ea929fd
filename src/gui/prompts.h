// Everything the program asks of the user or tells them in a box, in one
// place. An empty entry shows the program's own dialog; tests fill the
// entries they answer instead of a person, and reset_prompts() empties them.
#pragma once

#include <QColor>
#include <QString>
#include <functional>

namespace nolt
{

class FirmwareFlasher;
class Keyboard;

struct Prompts {
    // A Yes/No question with an empty title: true for Yes.
    std::function<bool(const QString &question)> ask;
    // A warning of the window, with an empty title, not waited for.
    std::function<void(const QString &text)> warning;
    // A macro recording that could not run.
    std::function<void(const QString &text)> recording_failed;
    // An error that escaped an event handler, not waited for.
    std::function<void(const QString &text)> error;
    // A notice of the lighting page, not waited for.
    std::function<void(const QString &text)> notice;
    // A colour: the one chosen, invalid when cancelled.
    std::function<QColor(const QColor &initial)> pick_color;
    // A layout file to restore or to save to: empty when cancelled.
    std::function<QString(const QString &folder)> open_layout_file;
    std::function<QString(const QString &folder)> save_layout_file;
    // What is offered when a flash fails while the layout backup is kept.
    std::function<void(FirmwareFlasher &flasher, const QString &message)> offer_backup;
    // The unlock of a keyboard: true when it ends unlocked.
    std::function<bool(Keyboard &keyboard)> unlock;
};

// The prompts in force, one set for the program.
Prompts &prompts();
// Every entry back to the program's own dialog.
void reset_prompts();

} // namespace nolt
