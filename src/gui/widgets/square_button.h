// A push button that asks for a square of a given number of font heights; the
// palette's keycode buttons and the editors' small key buttons.
#pragma once

#include "core/keycodes/keycode.h"

#include <QFont>
#include <QPushButton>
#include <QRect>
#include <QSize>
#include <QString>

namespace nolt
{

class SquareButton : public QPushButton
{
    Q_OBJECT
  public:
    explicit SquareButton(QWidget *parent = nullptr);
    explicit SquareButton(const QString &text, QWidget *parent = nullptr);

    // The side of the square, in font heights.
    void setRelSize(double ratio);
    double relSize() const { return scale; }

    QSize sizeHint() const override;
    void setText(const QString &text);

    // The font the label is drawn in: the button's own font, made smaller
    // until every line of the label fits inside the button.
    QFont label_font() const;

    // The keycode a palette button stands for, so its label can be refreshed;
    // none on buttons that stand for no keycode.
    KeycodePtr keycode;

  protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

  private:
    // The area the label must fit in.
    QRect label_rect() const;

    double scale = 1.2;

    // The last fitted font and what it was fitted for, so that repainting does
    // not measure text again.
    mutable bool fitted_valid = false;
    mutable QString fitted_text;
    mutable QRect fitted_rect;
    mutable QFont fitted_font;
};

} // namespace nolt
