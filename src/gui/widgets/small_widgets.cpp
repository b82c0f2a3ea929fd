#include "gui/widgets/small_widgets.h"

#include <QMouseEvent>

namespace nolt
{

CheckBoxNoPadding::CheckBoxNoPadding(QWidget *parent) : QCheckBox(parent)
{
    setStyleSheet(QStringLiteral("QCheckBox { padding: 0; }"));
}

CheckBoxNoPadding::CheckBoxNoPadding(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    setStyleSheet(QStringLiteral("QCheckBox { padding: 0; }"));
}

ClickableLabel::ClickableLabel(QWidget *parent) : QLabel(parent) {}

void ClickableLabel::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}

} // namespace nolt
