#include "gui/widgets/square_button.h"

#include <QEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QStyleOptionButton>
#include <QStylePainter>

#include <cmath>

namespace nolt
{

namespace
{

// Room kept free between the label and the button's frame, in pixels.
constexpr int LABEL_MARGIN = 2;
// The smallest label font, in pixels.
constexpr int MIN_PIXELS = 4;

// Whether the label, laid out as the style draws it (with the fallback fonts
// that CJK text needs, whose lines are taller), fits the rectangle.
bool fits(const QFont &font, const QString &text, const QRectF &rect)
{
    const QRectF needed = QFontMetricsF(font).boundingRect(rect, Qt::AlignCenter, text);
    return needed.width() <= rect.width() && needed.height() <= rect.height();
}

} // namespace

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

QRect SquareButton::label_rect() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    return style()
        ->subElementRect(QStyle::SE_PushButtonContents, &option, this)
        .adjusted(LABEL_MARGIN, LABEL_MARGIN, -LABEL_MARGIN, -LABEL_MARGIN);
}

QFont SquareButton::label_font() const
{
    // What is shown: "&&" draws one ampersand.
    QString shown = text();
    shown.replace(QLatin1String("&&"), QLatin1String("&"));
    const QRect rect = label_rect();
    if (fitted_valid && shown == fitted_text && rect == fitted_rect)
        return fitted_font;

    // Shrunk one pixel at a time, as the drawn keyboard's keys are, but not below 4 pixels.
    QFont font = this->font();
    if (!shown.isEmpty() && !fits(font, shown, rect)) {
        for (int pixels = QFontInfo(font).pixelSize() - 1; pixels >= MIN_PIXELS; --pixels) {
            font.setPixelSize(pixels);
            if (fits(font, shown, rect))
                break;
        }
    }
    fitted_valid = true;
    fitted_text = shown;
    fitted_rect = rect;
    fitted_font = font;
    return font;
}

void SquareButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // The style draws the label with the painter's font.
    painter.setFont(label_font());
    painter.drawControl(QStyle::CE_PushButton, option);
}

void SquareButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitted_valid = false;
    QPushButton::changeEvent(event);
}

} // namespace nolt
