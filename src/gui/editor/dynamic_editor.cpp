#include "gui/editor/dynamic_editor.h"

#include "core/protocol/constants.h"
#include "gui/i18n.h"
#include "gui/widgets/key_widget.h"
#include "gui/widgets/small_widgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace nolt
{

EntryUI::EntryUI() : widget_(new QWidget()) {}

EntryUI::~EntryUI()
{
    // A page a tab widget still shows goes with it; one that is not shown goes here.
    delete widget_.data();
}

void EntryUI::on_widget_changed()
{
    if (!loading_)
        emit changed();
}

QGridLayout *make_scrolled_grid(QWidget *page)
{
    auto *scroll = new QScrollArea();
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget();
    auto *grid = new QGridLayout();
    auto *centred = new QHBoxLayout();
    centred->addStretch();
    centred->addLayout(grid);
    centred->addStretch();
    auto *column = new QVBoxLayout(inner);
    column->addLayout(centred);
    column->addStretch();
    scroll->setWidget(inner);
    // Transparent through the palette rather than a style sheet: a sheet here
    // would pass to every widget of the page and slow each one down. Set after
    // setWidget, which turns the filling on.
    scroll->viewport()->setAutoFillBackground(false);
    inner->setAutoFillBackground(false);
    auto *box = new QVBoxLayout(page);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(scroll);
    return grid;
}

ModsUI::ModsUI(QWidget *parent) : QWidget(parent)
{
    static const char *const names[] = {"LCtrl", "LShift", "LAlt", "LGui", "RCtrl", "RShift", "RAlt", "RGui"};
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int bit = 0; bit < 8; ++bit) {
        auto *box = new CheckBoxNoPadding(QString::fromLatin1(names[bit]));
        boxes[static_cast<size_t>(bit)] = box;
        grid->addWidget(box, bit / 4, bit % 4);
        connect(box, &QCheckBox::stateChanged, this, &ModsUI::changed);
    }
}

uint8_t ModsUI::value() const
{
    uint8_t mask = 0;
    for (size_t bit = 0; bit < boxes.size(); ++bit)
        if (boxes[bit]->isChecked())
            mask = static_cast<uint8_t>(mask | (1u << bit));
    return mask;
}

void ModsUI::set_value(uint8_t mask)
{
    for (size_t bit = 0; bit < boxes.size(); ++bit)
        boxes[bit]->setChecked((mask >> bit) & 1);
}

LayersUI::LayersUI(QWidget *parent) : QWidget(parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    for (int layer = 0; layer < 16; ++layer) {
        auto *box = new CheckBoxNoPadding(QString::number(layer));
        boxes[static_cast<size_t>(layer)] = box;
        grid->addWidget(box, layer / 8, layer % 8);
        connect(box, &QCheckBox::stateChanged, this, &LayersUI::changed);
    }
    enable_all = new QToolButton();
    enable_all->setText(nolt::tr("KeyOverride", "Enable all"));
    disable_all = new QToolButton();
    disable_all->setText(nolt::tr("KeyOverride", "Disable all"));
    connect(enable_all, &QToolButton::clicked, this, [this] { set_all(true); });
    connect(disable_all, &QToolButton::clicked, this, [this] { set_all(false); });
    auto *buttons = new QHBoxLayout();
    buttons->addWidget(enable_all);
    buttons->addWidget(disable_all);
    buttons->addStretch();
    grid->addLayout(buttons, 2, 0, 1, 8);
}

uint16_t LayersUI::value() const
{
    uint16_t mask = 0;
    for (size_t layer = 0; layer < boxes.size(); ++layer)
        if (boxes[layer]->isChecked())
            mask = static_cast<uint16_t>(mask | (1u << layer));
    return mask;
}

void LayersUI::set_value(uint16_t mask)
{
    for (size_t layer = 0; layer < boxes.size(); ++layer)
        boxes[layer]->setChecked((mask >> layer) & 1);
}

void LayersUI::set_all(bool on)
{
    for (CheckBoxNoPadding *box : boxes)
        box->setChecked(on);
}

DynamicEntryEditor::DynamicEntryEditor(QWidget *parent) : BasicEditor(parent)
{
    tabs = new TabWidgetWithKeycodes();
    box()->addWidget(tabs);
}

EntryUI *DynamicEntryEditor::page(int index)
{
    auto &slot = pages_.at(static_cast<size_t>(index));
    if (!slot) {
        slot = new_page(index);
        connect(slot.get(), &EntryUI::changed, this, &DynamicEntryEditor::on_page_changed);
    }
    return slot.get();
}

bool DynamicEntryEditor::valid()
{
    if (!device || !device->is_keyboard())
        return false;
    const auto &kb = static_cast<NoltKeyboard &>(*device).keyboard;
    return kb && kb->nolt_protocol >= NOLT_PROTOCOL_DYNAMIC && count(*kb) > 0;
}

int DynamicEntryEditor::shown_pages() const
{
    return tabs->count();
}

void DynamicEntryEditor::rebuild(std::shared_ptr<NoltDevice> d)
{
    device = std::move(d);
    // Hidden, the tab holds no keyboard, so that nothing reaches one that is gone.
    while (tabs->count() > 0)
        tabs->removeTab(0);
    if (!valid()) {
        keyboard.reset();
        return;
    }
    keyboard = static_cast<NoltKeyboard &>(*device).keyboard;
    // A table read only in part (its load failed) is shown as far as it was read.
    const int n = std::min({count(*keyboard), held(*keyboard), MAX_PAGES});
    for (int i = 0; i < n; ++i)
        tabs->addTab(page(i)->widget(), title(i));
    load_pages();
    after_rebuild();
}

void DynamicEntryEditor::show_edits(const std::vector<Edit> &edits)
{
    if (!keyboard)
        return;
    for (const Edit &e : edits)
        if (holds(e)) {
            load_pages();
            after_rebuild();
            return;
        }
}

void DynamicEntryEditor::load_pages()
{
    for (int i = 0; i < shown_pages(); ++i)
        load_page(i);
}

void WriteOnEditEditor::on_page_changed()
{
    if (!keyboard)
        return;
    for (int i = 0; i < shown_pages(); ++i) {
        try {
            write_page(i);
        } catch (...) {
            load_page(i);
            throw;
        }
    }
}

} // namespace nolt
