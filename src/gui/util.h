// Small widget helpers shared by the editors.
#pragma once

class QLayout;
class QScrollArea;

namespace nolt
{

// Puts `layout` in a transparent widget inside a frameless, resizable scroll area.
QScrollArea *make_scrollable(QLayout *layout);

} // namespace nolt
