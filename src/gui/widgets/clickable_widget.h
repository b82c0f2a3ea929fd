// A widget that reports mouse presses.
#pragma once

#include <QWidget>

namespace nolt
{

class ClickableWidget : public QWidget
{
    Q_OBJECT
  public:
    using QWidget::QWidget;

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace nolt
