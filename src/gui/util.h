// Small widget helpers shared by the editors.
#pragma once

#include <QRect>

class QLayout;
class QScrollArea;
class QWidget;

namespace nolt
{

// Puts `layout` in a transparent widget inside a frameless, resizable scroll area.
QScrollArea *make_scrollable(QLayout *layout);

// The part of the screen `widget` is on (else the primary screen) that windows
// may take, less the desktop's panels. Tests set `screen_override` to check the
// program on a screen of a given size.
QRect available_screen(const QWidget *widget);
extern QRect screen_override;

} // namespace nolt
