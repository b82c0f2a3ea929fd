// One macro's page: its action lines in a scrolling grid, and the buttons that
// add lines, open the text editor and record from the computer's keyboard.
#pragma once

#include "core/protocol/macro.h"
#include "gui/macro/macro_line.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QLabel;
class QMenu;
class QPushButton;
class QScrollArea;

namespace nolt
{

class ProtocolMacro;

// What a page needs of the keyboard it edits for.
// A macro action's refusal in the user's language: the macro and the action,
// then why.
QString macro_refusal_text(const MacroActionRefused &refusal);

struct MacroPageContext {
    // The keyboard's macro part (encoding rules and generation), or none.
    std::function<const ProtocolMacro *()> keyboard;
};

class MacroTab : public QWidget
{
    Q_OBJECT
  public:
    MacroTab(MacroPageContext context, bool enable_recorder, QWidget *parent = nullptr);

    // Appends a line with this editor (given the basic-keycode filter on
    // keyboards that play only one-byte keycodes in macros); emits changed.
    void add_action(std::unique_ptr<BasicActionUI> action);
    // Removes every line.
    void clear();
    // The lines' actions in order.
    MacroActions actions() const;
    // While recording only "Stop recording" shows; afterwards the rest again.
    void pre_record();
    void post_record();

    // The actions a macro text stands for, or why it cannot be taken (which
    // element and what is wrong with it). A text under 6 characters is "[]".
    struct ParsedText {
        MacroActions actions;
        QString error;
    };
    ParsedText parse_text(const QString &text) const;
    // The page as macro text: the saved forms on one line, ", " between items.
    QString macro_text() const;
    // Replaces the lines with the actions a macro text stands for; nothing
    // changes (and the reason comes back) when the text cannot be taken.
    QString apply_text(const QString &text);

    void on_add_action();
    void on_tap_enter();
    // Opens the text editor dialog and applies what it returns.
    void on_text_window();

    // Says that the keyboard holds bytes in this macro the page cannot show
    // exactly (they are kept unless the page is changed), or hides that.
    void set_inexact(bool inexact);

    // The keycode filter new key fields get: basic keycodes only below generation 5.
    KeycodeFilter keycode_filter() const;
    int nolt_protocol() const;

    // The macro's bytes as the keyboard holds them, and whether the page was
    // changed since it was filled from them: an unchanged page is written back
    // as these bytes exactly.
    Bytes stored;
    bool edited = false;
    bool exact = true; // whether `stored` comes back the same from the page's actions

    std::vector<MacroLine *> lines;
    QLabel *lbl_inexact;
    QGridLayout *lines_layout;
    QWidget *lines_container;
    QScrollArea *scroll;
    QPushButton *btn_text_window, *btn_add, *btn_tap_enter, *btn_record, *btn_record_stop;
    QMenu *record_menu;
    QAction *record_append_act, *record_replace_act;

  signals:
    void changed();
    void record(nolt::MacroTab *page, bool append);
    void record_stop();

  private:
    void on_move(MacroLine *line, int direction);
    void on_remove(MacroLine *line);
    void place_lines();

    MacroPageContext context_;
    bool enable_recorder_;
};

} // namespace nolt
