#include "gui/editor/combos.h"

#include "gui/unlocker.h"

#include "core/format.h"
#include "gui/i18n.h"
#include "gui/widgets/key_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nolt
{

namespace
{
constexpr const char *CONTEXT = "Combos";
}

ComboEntryUI::ComboEntryUI()
{
    auto *grid = new QGridLayout();
    auto add = [&](int row, const QString &label) {
        auto *key = new SingleKeyWidget();
        grid->addWidget(new QLabel(label), row, 0);
        grid->addWidget(key, row, 1);
        connect(key, &SingleKeyWidget::changed, this, &ComboEntryUI::on_widget_changed);
        return key;
    };
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i] = add(static_cast<int>(i),
                      QString::fromStdString(format(nolt::tr(CONTEXT, std::string("Key {}")), i + 1)));
    output = add(4, nolt::tr(CONTEXT, "Output key"));

    auto *centred = new QHBoxLayout();
    centred->addStretch();
    centred->addLayout(grid);
    centred->addStretch();
    auto *box = new QVBoxLayout(widget_);
    box->addStretch();
    box->addLayout(centred);
    box->addStretch();
}

void ComboEntryUI::load(const ComboEntry &entry)
{
    Loading guard(*this);
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i]->set_keycode(entry.keys[i]);
    output->set_keycode(entry.output);
}

ComboEntry ComboEntryUI::save() const
{
    ComboEntry e;
    for (size_t i = 0; i < keys.size(); ++i)
        e.keys[i] = keys[i]->keycode();
    e.output = output->keycode();
    return e;
}

Combos::Combos(QWidget *parent) : WriteOnEditEditor(parent) {}

std::unique_ptr<EntryUI> Combos::new_page(int)
{
    return std::make_unique<ComboEntryUI>();
}

void Combos::load_page(int index)
{
    entry(index)->load(keyboard->combo_get(index));
}

void Combos::write_page(int index)
{
    Unlocker::apply_edit(*keyboard, ComboEdit{index, entry(index)->save()});
}

} // namespace nolt
