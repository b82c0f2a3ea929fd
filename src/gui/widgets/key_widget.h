// The single-key field of the feature editors: one drawn key that shows a
// keycode, opens the shared keycode tray when clicked and takes the keycode
// chosen there, its inner part included, or one typed in the Any dialog.
#pragma once

#include "gui/keycode_display.h"
#include "gui/widgets/keyboard_widget.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <QPointer>
#include <QString>
#include <QTabWidget>

#include <string>

namespace nolt
{

class AnyKeycodeDialog;

// Not to be confused with drawn::KeyWidget, a key inside a keyboard widget.
class SingleKeyWidget : public KeyboardWidget, public TrayTarget, public KeymapOverrideClient
{
    Q_OBJECT
  public:
    // No filter means keycode_filter_any.
    explicit SingleKeyWidget(KeycodeFilter keycode_filter = nullptr, QWidget *parent = nullptr);
    ~SingleKeyWidget() override;

    // Takes the keycode unless it is the one shown or the filter refuses it;
    // then shows it and emits changed.
    void set_keycode(const std::string &keycode);
    void set_keycode_filter(KeycodeFilter filter);
    const std::string &keycode() const { return keycode_; }
    KeycodeFilter keycode_filter() const { return keycode_filter_; }

    // From the tray: the keycode chosen there, wrapped into the outer keycode
    // when the inner part is selected.
    void on_keycode_changed(const QString &keycode) override;
    // From the tray's "Any" button and a double click.
    void on_anykey() override;
    void deselect() override;
    void update_display();
    void on_keymap_override() override;

    // The Any dialog while it is open.
    QPointer<AnyKeycodeDialog> any_keycode_dialog;

  signals:
    void changed();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

  private:
    std::string keycode_ = "KC_NO";
    KeycodeFilter keycode_filter_;
};

// A tab widget of the feature editors: changing its tab, or a click into it
// that no single-key field takes, closes the keycode tray.
class TabWidgetWithKeycodes : public QTabWidget
{
    Q_OBJECT
  public:
    explicit TabWidgetWithKeycodes(QWidget *parent = nullptr);

  protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

} // namespace nolt
