#include "gui/util.h"

#include <QFrame>
#include <QLayout>
#include <QScrollArea>
#include <QWidget>

namespace nolt
{

QScrollArea *make_scrollable(QLayout *layout)
{
    auto *w = new QWidget();
    w->setObjectName(QStringLiteral("w"));
    w->setStyleSheet(QStringLiteral("#w { background-color:transparent; }"));
    w->setLayout(layout);
    auto *area = new QScrollArea();
    area->setFrameShape(QFrame::NoFrame);
    area->setStyleSheet(QStringLiteral("QScrollArea { background-color:transparent; }"));
    area->setWidgetResizable(true);
    area->setWidget(w);
    return area;
}

} // namespace nolt
