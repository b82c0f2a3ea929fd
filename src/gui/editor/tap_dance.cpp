#include "gui/editor/tap_dance.h"

#include "gui/unlocker.h"

#include "core/format.h"
#include "gui/i18n.h"
#include "gui/widgets/key_widget.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace nolt
{

namespace
{
constexpr const char *CONTEXT = "TapDance";
}

TapDanceEntryUI::TapDanceEntryUI(int index)
{
    static const char *const labels[] = {"On tap", "On hold", "On double tap", "On tap + hold"};
    auto *grid = new QGridLayout();
    for (size_t i = 0; i < keys.size(); ++i) {
        keys[i] = new SingleKeyWidget();
        grid->addWidget(new QLabel(nolt::tr(CONTEXT, labels[i])), static_cast<int>(i), 0);
        grid->addWidget(keys[i], static_cast<int>(i), 1);
        connect(keys[i], &SingleKeyWidget::changed, this, &TapDanceEntryUI::on_widget_changed);
    }
    tapping_term = new QSpinBox();
    tapping_term->setRange(0, MAX_TAPPING_TERM);
    grid->addWidget(new QLabel(nolt::tr(CONTEXT, "Tapping term (ms)")), 4, 0);
    grid->addWidget(tapping_term, 4, 1);
    connect(tapping_term, QOverload<int>::of(&QSpinBox::valueChanged), this, [this] {
        if (!loading())
            emit term_changed();
    });

    auto *centred = new QHBoxLayout();
    centred->addStretch();
    centred->addLayout(grid);
    centred->addStretch();

    hint = new QLabel(QString::fromStdString(
        format(nolt::tr(CONTEXT, std::string("Use <code>TD({})</code> to set up this action in the keymap.")),
               index)));
    hint->setTextFormat(Qt::RichText);
    hint->setAlignment(Qt::AlignHCenter);

    auto *box = new QVBoxLayout(widget_);
    box->addStretch();
    box->addSpacing(10);
    box->addLayout(centred);
    box->addSpacing(10);
    box->addWidget(hint);
    box->addStretch();
}

void TapDanceEntryUI::load(const TapDanceEntry &entry)
{
    Loading guard(*this);
    const auto codes = entry.keycodes();
    for (size_t i = 0; i < keys.size(); ++i)
        keys[i]->set_keycode(*codes[i]);
    tapping_term->setMaximum(std::max(MAX_TAPPING_TERM, entry.tapping_term));
    tapping_term->setValue(entry.tapping_term);
}

TapDanceEntry TapDanceEntryUI::save() const
{
    TapDanceEntry e;
    e.on_tap = keys[0]->keycode();
    e.on_hold = keys[1]->keycode();
    e.on_double_tap = keys[2]->keycode();
    e.on_tap_hold = keys[3]->keycode();
    e.tapping_term = tapping_term->value();
    return e;
}

TapDance::TapDance(QWidget *parent) : DynamicEntryEditor(parent)
{
    btn_save = new QPushButton(nolt::tr(CONTEXT, "Save"));
    btn_revert = new QPushButton(nolt::tr(CONTEXT, "Revert"));
    connect(btn_save, &QPushButton::clicked, this, &TapDance::on_save);
    connect(btn_revert, &QPushButton::clicked, this, &TapDance::on_revert);
    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    buttons->addWidget(btn_save);
    buttons->addWidget(btn_revert);
    box()->addLayout(buttons);
}

std::unique_ptr<EntryUI> TapDance::new_page(int index)
{
    auto ui = std::make_unique<TapDanceEntryUI>(index);
    connect(ui.get(), &TapDanceEntryUI::term_changed, this, &TapDance::update_modified_state);
    return ui;
}

void TapDance::load_page(int index)
{
    entry(index)->load(keyboard->tap_dance_get(index));
}

void TapDance::on_save()
{
    if (!keyboard)
        return;
    // The marks follow what reached the keyboard, also when a write fails.
    // Held for the writes: the unlock one may ask for runs an event loop.
    const std::shared_ptr<Keyboard> kb = keyboard;
    try {
        // One change of the user's, however many entries it writes.
        Keyboard::Step step(*kb, {});
        for (int i = 0; i < shown_pages(); ++i)
            Unlocker::apply_edit(*kb, TapDanceEdit{i, entry(i)->save()});
    } catch (...) {
        update_modified_state();
        throw;
    }
    update_modified_state();
}

void TapDance::on_revert()
{
    if (!keyboard)
        return;
    keyboard->reload_dynamic();
    const int n = std::min(shown_pages(), static_cast<int>(keyboard->image().tap_dance_entries.size()));
    for (int i = 0; i < n; ++i)
        load_page(i);
    update_modified_state();
}

void TapDance::update_modified_state()
{
    bool any = false;
    for (int i = 0; i < shown_pages(); ++i) {
        const bool modified = keyboard && i < static_cast<int>(keyboard->image().tap_dance_entries.size()) &&
                              entry(i)->save() != keyboard->tap_dance_get(i);
        any = any || modified;
        tabs->setTabText(i, modified ? QStringLiteral("%1*").arg(i) : QString::number(i));
    }
    btn_save->setEnabled(any);
    emit unsaved_changed();
}

bool TapDance::has_unsaved_edits() const
{
    return btn_save->isEnabled();
}

} // namespace nolt
