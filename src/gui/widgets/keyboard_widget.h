// The drawn keyboard: keycaps laid out from KLE key records, with rotation,
// second rectangles, inner fields for wrapping keycodes, encoders, layout
// options, selection and hit testing.
#pragma once

#include "core/kle/kle_serial.h"

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace nolt
{

// Proportions of a drawn key.
constexpr double KEY_SIZE_RATIO = 3.2;                   // key face per key unit, in font heights
constexpr double KEY_SPACING_RATIO = 0.2;                // gap between keys, in font heights
constexpr double KEY_ROUNDNESS = 0.08;                   // corner radius, as a fraction of the unit size
constexpr int KEYBOARD_WIDGET_PADDING = 5;               // margin around the keys, in unscaled pixels
constexpr double KEYBOARD_WIDGET_MASK_HEIGHT = 0.65;     // share of the key height for the inner field
constexpr double KEYBOARD_WIDGET_NONMASK_PADDING = 0.02; // top offset of the outer text area
constexpr double SHADOW_SIDE_PADDING = 0.1;              // left and right rim
constexpr double SHADOW_TOP_PADDING = 0.05;              // top rim
constexpr double SHADOW_BOTTOM_PADDING = 0.15;           // bottom rim

// The smallest zoom the keyboard widget draws and hit-tests at.
constexpr double KEYBOARD_WIDGET_MIN_SCALE = 0.1;

// Whoever decides which variant of each layout option is drawn.
class LayoutChoiceSource
{
  public:
    virtual ~LayoutChoiceSource() = default;
    // The chosen variant number of layout option `index`.
    virtual int get_choice(int index) const = 0;
};

class Keyboard;

// The variants a keyboard holds chosen: its layout options word as the
// program last read or wrote it. Drawings of a keyboard follow it, so they
// need no editor to have been rebuilt before them.
class KeyboardChoices : public LayoutChoiceSource
{
  public:
    void set_keyboard(std::shared_ptr<const Keyboard> keyboard) { keyboard_ = std::move(keyboard); }
    int get_choice(int index) const override;

  private:
    std::shared_ptr<const Keyboard> keyboard_;
};

namespace drawn
{

// The font fitted to a text in a rectangle, kept until text, rectangle or
// starting font change, so repainting does not measure text again.
class FittedFont
{
  public:
    const QFont &fit(const QFont &start, const QString &text, const QRect &rect);

  private:
    bool valid = false;
    QFont from;
    QString text;
    QRect rect;
    QFont font;
};

// One key drawn inside a KeyboardWidget (not a Qt widget). Geometry and paths
// are computed by update_position and only when the scale or shift change.
class KeyWidget
{
  public:
    KeyWidget(const kle::Key &desc, double scale, double shift_x = 0, double shift_y = 0);
    virtual ~KeyWidget() = default;
    KeyWidget(const KeyWidget &) = delete;
    KeyWidget &operator=(const KeyWidget &) = delete;

    // Recomputes the geometry for a unit scale (font height in pixels) and a shift.
    void update_position(double scale, double shift_x = 0, double shift_y = 0);
    // The corners of a rectangle (top-left, bottom-left, bottom-right, top-right)
    // after shift and rotation.
    QPolygonF calculate_bbox(const QRect &rect) const;
    // Bounding rectangle of the outline at a unit scale, before any shift.
    QRectF outline_bounds(double scale) const;

    virtual QPainterPath calculate_background_draw_path() const;
    virtual QPainterPath calculate_foreground_draw_path() const;
    virtual QPainterPath calculate_extra_draw_path() const;

    void setText(const QString &t) { text = t; }
    void setMaskText(const QString &t) { mask_text = t; }
    void setToolTip(const QString &t) { tooltip = t; }
    void setOn(bool v) { on = v; }
    void setPressed(bool v) { pressed = v; }
    void setColor(const std::optional<QColor> &c) { color = c; }
    void setMaskColor(const std::optional<QColor> &c) { mask_color = c; }

    kle::Key desc;

    bool on = false;
    bool pressed = false; // wins over `on`
    bool masked = false;  // shows an outer text above an inner field

    QString text;
    QString mask_text;
    QString tooltip;
    std::optional<QColor> color;      // none: the palette's ButtonText
    std::optional<QColor> mask_color; // none: the palette's ButtonText

    bool has2 = false;
    double rotation_angle = 0;

    // Geometry of the last computation.
    double scale = 0;
    double size = 0;
    double shift_x = 0, shift_y = 0;
    double rotation_x = 0, rotation_y = 0;
    double x = 0, y = 0, w = 0, h = 0;
    QRect rect;
    double x2 = 0, y2 = 0, w2 = 0, h2 = 0;
    QRect rect2;
    QRect text_rect;
    QPolygonF bbox, bbox2;
    QPolygonF polygon;
    double corner = 0;
    QPainterPath background_draw_path;
    QPainterPath foreground_draw_path;
    QPainterPath extra_draw_path;
    QRect nonmask_rect;
    QRect mask_rect;
    QPolygonF mask_bbox;
    QPolygonF mask_polygon;

    // Fonts fitted while painting: the outer text (whole face or upper part) and the inner text.
    FittedFont fitted_text, fitted_mask;

  protected:
    // Computes everything anew, the paths through the overridable operations.
    void compute(double scale, double shift_x, double shift_y);
    // The top face inset of a rectangle given in unrounded pixels.
    QRectF foreground_rect(double rx, double ry, double rw, double rh) const;
    QRectF rounded_rect(double rx, double ry, double rw, double rh) const;
};

// A rotary encoder: a round cap with an arrow for its direction (0 down, 1 up).
class EncoderWidget : public KeyWidget
{
  public:
    EncoderWidget(const kle::Key &desc, double scale, double shift_x = 0, double shift_y = 0);

    QPainterPath calculate_background_draw_path() const override;
    QPainterPath calculate_foreground_draw_path() const override;
    QPainterPath calculate_extra_draw_path() const override;
};

} // namespace drawn

class KeyboardWidget : public QWidget
{
    Q_OBJECT
  public:
    explicit KeyboardWidget(LayoutChoiceSource *layout_editor = nullptr, QWidget *parent = nullptr);
    ~KeyboardWidget() override;

    // Replaces all drawn keys and clears the selection (without a signal).
    void set_keys(const std::vector<kle::Key> &keys, const std::vector<kle::Key> &encoders);
    // Places the keys of the chosen layout options, sorts them and computes the size.
    void update_layout();

    // The key under a position in widget pixels and whether the inner field was hit.
    std::pair<drawn::KeyWidget *, bool> hit_test(const QPoint &pos) const;

    void select_next();
    void deselect();
    void set_enabled(bool flag) { enabled = flag; }
    bool is_interactive() const { return enabled; }

    // The zoom; values below KEYBOARD_WIDGET_MIN_SCALE are raised to it.
    // Callers run update_layout afterwards.
    void set_scale(double s);
    double get_scale() const { return scale; }

    // Lowers the zoom in steps of 0.1 (not below 0.3) until the drawing is
    // no wider than the screen leaves room for, so that a wide keyboard does
    // not push its window past the screen's edge. Runs update_layout.
    void fit_to_screen();

    void set_padding(int p) { padding = p; }
    int get_padding() const { return padding; }

    // Fits a font to a text inside a rectangle: starting from `font`, shrinks
    // one pixel size at a time until every line fits, but not below 4 pixels.
    static QFont fit_font(QFont font, const QString &text, const QRectF &rect);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The keys placed and drawn now, in sorted order.
    std::vector<drawn::KeyWidget *> widgets;
    drawn::KeyWidget *active_key = nullptr;
    bool active_mask = false; // the selection is the inner field of active_key

  signals:
    void clicked();
    void deselected();
    void anykey();

  protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

    LayoutChoiceSource *layout_editor;
    std::vector<std::unique_ptr<drawn::KeyWidget>> all_keys;
    std::vector<drawn::KeyWidget *> common_widgets;
    std::vector<drawn::KeyWidget *> widgets_for_layout;

  private:
    bool enabled = true;
    double scale = 1;
    int padding = KEYBOARD_WIDGET_PADDING;
    int width_ = 0;
    int height_ = 0;
};

} // namespace nolt
