#include "gui/macro/macro_line.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>

namespace nolt
{

namespace
{

void discard_widget(QWidget *w)
{
    if (!w)
        return;
    w->hide();
    w->setParent(nullptr);
    w->deleteLater();
}

} // namespace

MacroLine::MacroLine(QWidget *container, QGridLayout *grid, std::unique_ptr<BasicActionUI> action,
                     bool with_delay, std::function<KeycodeFilter()> filter, QObject *parent)
    : QObject(parent), container_(container), grid_(grid), filter_(std::move(filter))
{
    arrows = new QWidget(container);
    auto *arrows_layout = new QHBoxLayout(arrows);
    arrows_layout->setSpacing(0);
    arrows_layout->setContentsMargins(0, 0, 0, 0);
    btn_up = new QToolButton();
    btn_up->setText(QStringLiteral("▲"));
    btn_up->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btn_down = new QToolButton();
    btn_down->setText(QStringLiteral("▼"));
    btn_down->setToolButtonStyle(Qt::ToolButtonTextOnly);
    arrows_layout->addWidget(btn_up);
    arrows_layout->addWidget(btn_down);
    connect(btn_up, &QToolButton::clicked, this, [this] { emit move_up(this); });
    connect(btn_down, &QToolButton::clicked, this, [this] { emit move_down(this); });

    type = new QComboBox(container);
    type->addItems(
        {QStringLiteral("Text"), QStringLiteral("Down"), QStringLiteral("Up"), QStringLiteral("Tap")});
    if (with_delay)
        type->addItem(QStringLiteral("Delay (ms)"));

    btn_remove = new QToolButton(container);
    btn_remove->setText(QStringLiteral("×"));
    btn_remove->setToolButtonStyle(Qt::ToolButtonTextOnly);
    connect(btn_remove, &QToolButton::clicked, this, [this] { emit remove_requested(this); });

    adopt(std::move(action));
    type->setCurrentIndex(static_cast<int>(action_ui->type()));
    connect(type, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &MacroLine::on_type_changed);
}

MacroLine::~MacroLine()
{
    discard();
}

void MacroLine::adopt(std::unique_ptr<BasicActionUI> action)
{
    action_ui = std::move(action);
    if (filter_)
        action_ui->set_keycode_filter(filter_());
    connect(action_ui.get(), &BasicActionUI::changed, this, &MacroLine::changed);
    if (container_)
        action_ui->widget()->setParent(container_);
}

void MacroLine::insert(int row)
{
    row_ = row;
    if (!grid_)
        return;
    grid_->addWidget(arrows, row, 0);
    grid_->addWidget(type, row, 1);
    grid_->addWidget(action_ui->widget(), row, 2);
    grid_->addWidget(btn_remove, row, 3);
    for (QWidget *w : {arrows.data(), static_cast<QWidget *>(type.data()), action_ui->widget(),
                       static_cast<QWidget *>(btn_remove.data())})
        if (w)
            w->show();
}

void MacroLine::remove()
{
    if (!grid_)
        return;
    for (QWidget *w : {arrows.data(), static_cast<QWidget *>(type.data()), action_ui->widget(),
                       static_cast<QWidget *>(btn_remove.data())})
        if (w)
            grid_->removeWidget(w);
}

void MacroLine::discard()
{
    remove();
    discard_widget(arrows);
    discard_widget(type);
    discard_widget(btn_remove);
    if (action_ui)
        discard_widget(action_ui->widget());
}

void MacroLine::on_type_changed(int index)
{
    // The line's content goes with its editor; the new one starts empty.
    const int row = row_;
    remove();
    QWidget *old = action_ui->widget();
    auto replaced = std::move(action_ui);
    adopt(ui_action(static_cast<ActionType>(index)));
    replaced.reset();
    discard_widget(old);
    if (row >= 0)
        insert(row);
    emit changed();
}

} // namespace nolt
