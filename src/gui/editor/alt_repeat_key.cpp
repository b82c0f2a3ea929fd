#include "gui/editor/alt_repeat_key.h"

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
constexpr const char *CONTEXT = "AltRepeatKey";
}

AltRepeatKeyOptionsUI::AltRepeatKeyOptionsUI(QWidget *parent) : QWidget(parent)
{
    static const char *const texts[] = {"Default to this alt key", "Bidirectional", "Ignore mod handedness"};
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    for (size_t i = 0; i < boxes.size(); ++i) {
        boxes[i] = new CheckBoxNoPadding(nolt::tr(CONTEXT, texts[i]));
        column->addWidget(boxes[i]);
        connect(boxes[i], &QCheckBox::stateChanged, this, &AltRepeatKeyOptionsUI::changed);
    }
}

AltRepeatKeyOptions AltRepeatKeyOptionsUI::value() const
{
    AltRepeatKeyOptions o;
    o.default_to_this_alt_key = boxes[0]->isChecked();
    o.bidirectional = boxes[1]->isChecked();
    o.ignore_mod_handedness = boxes[2]->isChecked();
    return o;
}

void AltRepeatKeyOptionsUI::set_value(const AltRepeatKeyOptions &o)
{
    boxes[0]->setChecked(o.default_to_this_alt_key);
    boxes[1]->setChecked(o.bidirectional);
    boxes[2]->setChecked(o.ignore_mod_handedness);
}

AltRepeatKeyEntryUI::AltRepeatKeyEntryUI()
{
    QGridLayout *grid = make_scrolled_grid(widget_);
    enable = new CheckBoxNoPadding();
    last_key = new SingleKeyWidget();
    alt_key = new SingleKeyWidget();
    allowed_mods = new ModsUI();
    options = new AltRepeatKeyOptionsUI();
    // Row 1 stays empty.
    const std::tuple<int, const char *, QWidget *> rows[] = {
        {0, "Enable", enable},   {2, "Last key", last_key},
        {3, "Alt key", alt_key}, {4, "Allowed mods", allowed_mods},
        {5, "Options", options},
    };
    for (const auto &[row, label, w] : rows) {
        grid->addWidget(new QLabel(nolt::tr(CONTEXT, label)), row, 0, Qt::AlignTop);
        grid->addWidget(w, row, 1);
    }
    connect(enable, &QCheckBox::stateChanged, this, &AltRepeatKeyEntryUI::on_widget_changed);
    connect(last_key, &SingleKeyWidget::changed, this, &AltRepeatKeyEntryUI::on_widget_changed);
    connect(alt_key, &SingleKeyWidget::changed, this, &AltRepeatKeyEntryUI::on_widget_changed);
    connect(allowed_mods, &ModsUI::changed, this, &AltRepeatKeyEntryUI::on_widget_changed);
    connect(options, &AltRepeatKeyOptionsUI::changed, this, &AltRepeatKeyEntryUI::on_widget_changed);
}

void AltRepeatKeyEntryUI::load(const AltRepeatKeyEntry &e)
{
    Loading guard(*this);
    enable->setChecked(e.options.enabled);
    last_key->set_keycode(e.keycode);
    alt_key->set_keycode(e.alt_keycode);
    allowed_mods->set_value(e.allowed_mods);
    options->set_value(e.options);
}

AltRepeatKeyEntry AltRepeatKeyEntryUI::save() const
{
    AltRepeatKeyEntry e;
    e.keycode = last_key->keycode();
    e.alt_keycode = alt_key->keycode();
    e.allowed_mods = allowed_mods->value();
    e.options = options->value();
    e.options.enabled = enable->isChecked();
    return e;
}

AltRepeatKey::AltRepeatKey(QWidget *parent) : WriteOnEditEditor(parent) {}

std::unique_ptr<EntryUI> AltRepeatKey::new_page(int)
{
    return std::make_unique<AltRepeatKeyEntryUI>();
}

void AltRepeatKey::load_page(int index)
{
    entry(index)->load(keyboard->alt_repeat_key_get(index));
}

void AltRepeatKey::write_page(int index)
{
    Unlocker::apply_edit(*keyboard, AltRepeatKeyEdit{index, entry(index)->save()});
}

} // namespace nolt
