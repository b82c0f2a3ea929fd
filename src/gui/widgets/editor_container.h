// The tab page that hosts an editor, and a widget that reports mouse presses.
#pragma once

#include <QWidget>

namespace nolt
{

class BasicEditor;

class EditorContainer : public QWidget
{
    Q_OBJECT
  public:
    // Takes the editor's layout over from any earlier page.
    explicit EditorContainer(BasicEditor *editor);
    BasicEditor *editor;

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent *event) override;
};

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
