// Small widgets the feature editors share.
#pragma once

#include <QCheckBox>
#include <QLabel>

namespace nolt
{

// A check box without padding, to sit in tight grids.
class CheckBoxNoPadding : public QCheckBox
{
    Q_OBJECT
  public:
    explicit CheckBoxNoPadding(QWidget *parent = nullptr);
    explicit CheckBoxNoPadding(const QString &text, QWidget *parent = nullptr);
};

// A label that reports mouse presses (the lighting editor's colour swatches).
class ClickableLabel : public QLabel
{
    Q_OBJECT
  public:
    explicit ClickableLabel(QWidget *parent = nullptr);

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
};

} // namespace nolt
