#include "gui/util.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QScreen>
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

QRect screen_override;

QRect available_screen(const QWidget *widget)
{
    if (!screen_override.isNull())
        return screen_override;
    const QScreen *screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace nolt
