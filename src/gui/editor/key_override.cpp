#include "gui/editor/key_override.h"

#include "gui/unlocker.h"

#include "gui/i18n.h"
#include "gui/widgets/key_widget.h"
#include "gui/widgets/small_widgets.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace nolt
{

namespace
{
constexpr const char *CONTEXT = "KeyOverride";
}

KeyOverrideOptionsUI::KeyOverrideOptionsUI(QWidget *parent) : QWidget(parent)
{
    static const char *const texts[] = {
        "Activate when the trigger key is pressed down",
        "Activate when a necessary modifier is pressed down",
        "Activate when a negative modifier is released",
        "Activate on one modifier",
        "Don't register the trigger key again after the override is deactivated",
        "Don't deactivate when another key is pressed down",
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = new CheckBoxNoPadding(nolt::tr(CONTEXT, texts[i]));
        column->addWidget(boxes[i]);
        connect(boxes[i], &QCheckBox::stateChanged, this, &KeyOverrideOptionsUI::changed);
    }
}

KeyOverrideOptions KeyOverrideOptionsUI::value() const
{
    KeyOverrideOptions o;
    o.activation_trigger_down = boxes[0]->isChecked();
    o.activation_required_mod_down = boxes[1]->isChecked();
    o.activation_negative_mod_up = boxes[2]->isChecked();
    o.one_mod = boxes[3]->isChecked();
    o.no_reregister_trigger = boxes[4]->isChecked();
    o.no_unregister_on_other_key_down = boxes[5]->isChecked();
    return o;
}

void KeyOverrideOptionsUI::set_value(const KeyOverrideOptions &o)
{
    boxes[0]->setChecked(o.activation_trigger_down);
    boxes[1]->setChecked(o.activation_required_mod_down);
    boxes[2]->setChecked(o.activation_negative_mod_up);
    boxes[3]->setChecked(o.one_mod);
    boxes[4]->setChecked(o.no_reregister_trigger);
    boxes[5]->setChecked(o.no_unregister_on_other_key_down);
}

KeyOverrideEntryUI::KeyOverrideEntryUI()
{
    QGridLayout *grid = make_scrolled_grid(widget_);
    enable = new CheckBoxNoPadding();
    layers = new LayersUI();
    trigger = new SingleKeyWidget();
    trigger_mods = new ModsUI();
    negative_mods = new ModsUI();
    suppressed_mods = new ModsUI();
    replacement = new SingleKeyWidget();
    options = new KeyOverrideOptionsUI();
    const std::pair<const char *, QWidget *> rows[] = {
        {"Enable", enable},
        {"Enable on layers", layers},
        {"Trigger", trigger},
        {"Trigger mods", trigger_mods},
        {"Negative mods", negative_mods},
        {"Suppressed mods", suppressed_mods},
        {"Replacement", replacement},
        {"Options", options},
    };
    for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
        grid->addWidget(new QLabel(nolt::tr(CONTEXT, rows[row].first)), row, 0, Qt::AlignTop);
        grid->addWidget(rows[row].second, row, 1);
    }
    connect(enable, &QCheckBox::stateChanged, this, &KeyOverrideEntryUI::on_widget_changed);
    connect(layers, &LayersUI::changed, this, &KeyOverrideEntryUI::on_widget_changed);
    connect(trigger, &SingleKeyWidget::changed, this, &KeyOverrideEntryUI::on_widget_changed);
    for (ModsUI *m : {trigger_mods, negative_mods, suppressed_mods})
        connect(m, &ModsUI::changed, this, &KeyOverrideEntryUI::on_widget_changed);
    connect(replacement, &SingleKeyWidget::changed, this, &KeyOverrideEntryUI::on_widget_changed);
    connect(options, &KeyOverrideOptionsUI::changed, this, &KeyOverrideEntryUI::on_widget_changed);
}

void KeyOverrideEntryUI::load(const KeyOverrideEntry &e)
{
    Loading guard(*this);
    enable->setChecked(e.options.enabled);
    layers->set_value(e.layers);
    trigger->set_keycode(e.trigger);
    trigger_mods->set_value(e.trigger_mods);
    negative_mods->set_value(e.negative_mod_mask);
    suppressed_mods->set_value(e.suppressed_mods);
    replacement->set_keycode(e.replacement);
    options->set_value(e.options);
}

KeyOverrideEntry KeyOverrideEntryUI::save() const
{
    KeyOverrideEntry e;
    e.trigger = trigger->keycode();
    e.replacement = replacement->keycode();
    e.layers = layers->value();
    e.trigger_mods = trigger_mods->value();
    e.negative_mod_mask = negative_mods->value();
    e.suppressed_mods = suppressed_mods->value();
    e.options = options->value();
    e.options.enabled = enable->isChecked();
    return e;
}

KeyOverride::KeyOverride(QWidget *parent) : WriteOnEditEditor(parent) {}

std::unique_ptr<EntryUI> KeyOverride::new_page(int)
{
    return std::make_unique<KeyOverrideEntryUI>();
}

void KeyOverride::load_page(int index)
{
    entry(index)->load(keyboard->key_override_get(index));
}

void KeyOverride::write_page(int index)
{
    Unlocker::apply_edit(*keyboard, KeyOverrideEdit{index, entry(index)->save()});
}

} // namespace nolt
