// A push button that asks for a square of a given number of font heights; the
// palette's keycode buttons and the editors' small key buttons.
#pragma once

#include "core/keycodes/keycode.h"

#include <QPushButton>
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

    // The keycode a palette button stands for, so its label can be refreshed;
    // none on buttons that stand for no keycode.
    KeycodePtr keycode;

  private:
    double scale = 1.2;
};

} // namespace nolt
