#include "gui/widgets/editor_container.h"

#include "gui/editor/basic_editor.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace nolt
{

EditorContainer::EditorContainer(BasicEditor *e) : editor(e)
{
    // A layout cannot move between widgets, so the editor lives in one host
    // widget for its whole life and the host moves to the newest page.
    QWidget *host = editor->host();
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(host);
    host->show();
    connect(this, &EditorContainer::clicked, editor, &BasicEditor::on_container_clicked);
}

void EditorContainer::mousePressEvent(QMouseEvent *)
{
    emit clicked();
}

void ClickableWidget::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    emit clicked();
}

} // namespace nolt
