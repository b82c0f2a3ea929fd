#include "gui/editor/basic_editor.h"

#include <QWidget>
#include <stdexcept>

namespace nolt
{

BasicEditor::BasicEditor(QWidget *parent) : QVBoxLayout(parent) {}

bool BasicEditor::valid()
{
    throw std::logic_error("BasicEditor::valid is not implemented");
}

QWidget *BasicEditor::host()
{
    if (!host_) {
        host_ = new QWidget();
        host_->setLayout(this);
    }
    return host_;
}

std::shared_ptr<Keyboard> BasicEditor::current_keyboard() const
{
    auto *kb = dynamic_cast<NoltKeyboard *>(device.get());
    return kb ? kb->keyboard : nullptr;
}

void BasicEditor::rebuild(std::shared_ptr<NoltDevice> d)
{
    device = std::move(d);
}

} // namespace nolt
