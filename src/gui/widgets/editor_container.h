// The tab page that shows an editor, and a widget that reports mouse presses.
#pragma once

#include <QPointer>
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
    // Hands the editor back instead of deleting it: a page never owns its editor.
    ~EditorContainer() override;
    QPointer<BasicEditor> editor;

  signals:
    void clicked();

  protected:
    void mousePressEvent(QMouseEvent *event) override;

  private:
    QPointer<QWidget> host_;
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
