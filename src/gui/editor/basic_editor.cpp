#include "gui/editor/basic_editor.h"

#include <QVBoxLayout>
#include <stdexcept>

namespace nolt
{

BasicEditor::BasicEditor(QWidget *parent) : QWidget(parent), box_(new QVBoxLayout(this)) {}

bool BasicEditor::valid()
{
    throw std::logic_error("BasicEditor::valid is not implemented");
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
