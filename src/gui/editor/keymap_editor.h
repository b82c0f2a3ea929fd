// The keymap editor: the selected keyboard drawn with the keycode of every key
// and encoder on the chosen layer; a selected key (or the inner part of a
// wrapping key) takes a keycode from the palette, the Any keycode dialog or a
// double click, and each assignment is written to the keyboard at once.
#pragma once

#include "core/protocol/keyboard_comm.h"
#include "gui/editor/basic_editor.h"
#include "gui/keycode_display.h"
#include "gui/widgets/keyboard_widget.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace nolt
{

class AnyKeycodeDialog;
class ClickableWidget;
class KeyboardWidget;
class LayoutEditor;
class SquareButton;
class TabbedKeycodes;

class KeymapEditor : public BasicEditor, public KeymapOverrideClient
{
    Q_OBJECT
  public:
    explicit KeymapEditor(LayoutEditor *layout_editor, QWidget *parent = nullptr);
    ~KeymapEditor() override;

    bool valid() override;
    void rebuild(std::shared_ptr<NoltDevice> device) override;
    void show_edits(const std::vector<Edit> &edits) override;

    void refresh_layer_display();
    void switch_layer(int layer);
    void set_key(const std::string &keycode);
    void on_keycode_changed(const QString &keycode);
    void on_any_keycode();
    void on_keymap_override() override;
    void on_layout_changed();
    void on_key_clicked();
    void on_key_deselected();

    // The layout file of the keyboard shown (layout_file.h).
    std::string save_layout() const;
    // Restores a layout file onto the keyboard shown. A file that does not fit
    // the keyboard is refused before anything is asked or sent; a file of
    // another keyboard asks first, and any answer but Yes changes nothing
    // (none is returned). Failures reach the caller.
    std::optional<RestoreReport> restore_layout(const std::string &data);

    // Tells of layout choices the user makes; the drawing follows the keyboard's own word.
    LayoutEditor *layout_editor;
    KeyboardChoices choices;
    ClickableWidget *keyboard_page;
    KeyboardWidget *container;
    TabbedKeycodes *tabbed_keycodes;
    std::vector<SquareButton *> layer_buttons; // one per layer, then "+" and "-"
    std::shared_ptr<Keyboard> keyboard;
    int current_layer = 0;
    QPointer<AnyKeycodeDialog> any_keycode_dialog; // while one is open

  private:
    void make_layer_buttons();
    void zoom(double delta);
    // The keycode of a drawn key on the current layer; empty when the map has none.
    std::string keycode_of(const kle::Key &desc) const;

    QHBoxLayout *layer_row;
    QVBoxLayout *zoom_column;
};

} // namespace nolt
