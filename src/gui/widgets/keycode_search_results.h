// What the palette's search field finds: the matching keycodes of every tab as
// palette buttons, best match first, and a line saying how many more there are.
#pragma once

#include "gui/keycode_display.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <QLabel>
#include <QScrollArea>
#include <QString>

namespace nolt
{

class KeycodeSearchResults : public QScrollArea, public KeymapOverrideClient
{
    Q_OBJECT
  public:
    explicit KeycodeSearchResults(QWidget *parent = nullptr);
    ~KeycodeSearchResults() override;

    // Shows the keycodes of the shown keyboard that match `query` and pass
    // `filter`, at most MAX_SHOWN of them; the national layout in force gives
    // the labels matched and shown.
    void search(const QString &query, KeycodeFilter filter);
    // Searches again: the keyboard, its keycodes or the national layout changed.
    void refresh();
    void on_keymap_override() override;

    // The keycode of the first button, or none when nothing matches.
    KeycodePtr first() const;
    // How many keycodes matched, shown or not.
    int total() const { return total_; }

    // More buttons than this would not fit a palette and take long to lay out;
    // the line below them asks for more of the name instead.
    static constexpr int MAX_SHOWN = 120;

    AlternativeDisplay *display; // the buttons, pooled by keycode
    QLabel *note;                // "No keycode matches" or how many more there are

  signals:
    // A button was clicked: the keycode's id.
    void keycode_changed(const QString &qmk_id);

  private:
    KeycodeList found_; // what the buttons show, in order
    QString query_;
    KeycodeFilter filter_ = nullptr;
    int total_ = 0;
};

} // namespace nolt
