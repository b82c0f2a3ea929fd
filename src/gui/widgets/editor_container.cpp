#include "gui/widgets/editor_container.h"

#include "gui/editor/basic_editor.h"

#include <QMouseEvent>
#include <QVBoxLayout>

namespace nolt
{

EditorContainer::EditorContainer(BasicEditor *e) : editor(e), host_(e->host())
{
    // A layout cannot move between widgets, so the editor lives in one host
    // widget for its whole life and the host moves to the newest page.
    auto *box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(host_);
    host_->show();
    connect(this, &EditorContainer::clicked, e, &BasicEditor::on_container_clicked);
}

EditorContainer::~EditorContainer()
{
    // Still shown here (no newer page took it): take it out before the page's
    // children go. It stays hidden, without a parent, until a page shows it again.
    if (host_ && host_->parent() == this) {
        host_->hide();
        host_->setParent(nullptr);
    }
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
