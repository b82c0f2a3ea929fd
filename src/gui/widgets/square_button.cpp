#include "gui/widgets/square_button.h"

#include <QFontMetrics>

#include <cmath>

namespace nolt
{

SquareButton::SquareButton(QWidget *parent) : QPushButton(parent) {}

SquareButton::SquareButton(const QString &text, QWidget *parent) : QPushButton(parent)
{
    setText(text);
}

void SquareButton::setRelSize(double ratio)
{
    scale = ratio;
    updateGeometry();
}

QSize SquareButton::sizeHint() const
{
    // Rounds half to even, like every other size in the drawn keyboards.
    const int side = static_cast<int>(std::nearbyint(fontMetrics().height() * scale));
    return QSize(side, side);
}

void SquareButton::setText(const QString &text)
{
    QPushButton::setText(text);
}

} // namespace nolt
