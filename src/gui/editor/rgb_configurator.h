// The "Lighting" tab: rows for each lighting system the keyboard declares
// (backlight, underglow, NoltRGB), each change sent at once, and "Save", which
// stores the current lighting in the keyboard.
#pragma once

#include "core/protocol/keyboard_comm.h"
#include "gui/editor/basic_editor.h"
#include "gui/widgets/small_widgets.h"

#include <QColor>
#include <QObject>
#include <functional>
#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSlider;

namespace nolt
{

// The rows of one lighting system.
class BasicHandler : public QObject
{
    Q_OBJECT
  public:
    explicit BasicHandler(QGridLayout *container);

    // Shows the rows when the system applies to the device, hides them otherwise.
    void set_device(std::shared_ptr<NoltDevice> device);
    void show();
    void hide();
    void block_signals();
    void unblock_signals();
    virtual void update_from_keyboard() = 0;
    virtual bool valid() = 0;

    std::vector<QWidget *> widgets;

  signals:
    // Asks the editor to read the values from the keyboard again.
    void update();

  protected:
    Keyboard *keyboard() const;
    // The same keyboard, kept alive while a handler holds it.
    std::shared_ptr<Keyboard> shared_keyboard() const;
    QGridLayout *container;
    std::shared_ptr<NoltDevice> device;
};

class QmkBacklightHandler : public BasicHandler
{
    Q_OBJECT
  public:
    explicit QmkBacklightHandler(QGridLayout *container);
    void update_from_keyboard() override;
    bool valid() override;

    QLabel *lbl_backlight_brightness;
    QSlider *backlight_brightness;
    QLabel *lbl_backlight_breathing;
    QCheckBox *backlight_breathing;
};

class QmkRgblightHandler : public BasicHandler
{
    Q_OBJECT
  public:
    explicit QmkRgblightHandler(QGridLayout *container);
    void update_from_keyboard() override;
    bool valid() override;

    QLabel *lbl_underglow_effect;
    QComboBox *underglow_effect;
    QLabel *lbl_underglow_brightness;
    QSlider *underglow_brightness;
    QLabel *lbl_underglow_color;
    ClickableLabel *underglow_color;

  private:
    void on_underglow_effect_changed(int index);
    void on_underglow_brightness_changed(int value);
    void on_underglow_color();
};

class NoltRGBHandler : public BasicHandler
{
    Q_OBJECT
  public:
    explicit NoltRGBHandler(QGridLayout *container);
    void update_from_keyboard() override;
    bool valid() override;

    QLabel *lbl_rgb_effect;
    QComboBox *rgb_effect;
    QLabel *lbl_rgb_color;
    ClickableLabel *rgb_color;
    QLabel *lbl_rgb_brightness;
    QSlider *rgb_brightness;
    QLabel *lbl_rgb_speed;
    QSlider *rgb_speed;
    // The effect ids the selector offers, in its order.
    std::vector<int> effects;

  private:
    void on_rgb_effect_changed(int index);
    void on_rgb_color();
};

class RGBConfigurator : public BasicEditor
{
    Q_OBJECT
  public:
    RGBConfigurator();

    bool valid() override;
    void rebuild(std::shared_ptr<NoltDevice> device) override;
    // Reads the current values and shows them; sends nothing else.
    void update_from_keyboard();
    // Shows the values the keyboard's image holds, without reading them.
    void show_values();
    void show_edits(const std::vector<Edit> &edits) override;
    void on_save();

    // The modal colour dialog (or prompts().pick_color): the colour chosen,
    // or an invalid colour when cancelled.
    static QColor pick_color(const QColor &initial);

    QmkBacklightHandler *backlight;
    QmkRgblightHandler *rgblight;
    NoltRGBHandler *noltrgb;
    std::vector<BasicHandler *> handlers;
    QPushButton *btn_save;

  private:
    // A slider held down: its values until release are one change of the user's.
    struct Drag {
        std::shared_ptr<Keyboard> keyboard; // outlives the step that refers to it
        std::unique_ptr<Keyboard::Step> step;
    };
    std::unique_ptr<Drag> drag_;

  private:
    QGridLayout *container;
};

// The style of a colour swatch showing `color`.
QString swatch_style(const QColor &color);
// Shows `color` on a swatch; swatch_color gives it back (the colour dialog starts from it).
void set_swatch(ClickableLabel *label, const QColor &color);
QColor swatch_color(const ClickableLabel *label);

} // namespace nolt
