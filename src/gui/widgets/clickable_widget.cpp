#include "gui/widgets/clickable_widget.h"

#include <QMouseEvent>

namespace nolt
{

void ClickableWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    emit clicked();
}

} // namespace nolt
