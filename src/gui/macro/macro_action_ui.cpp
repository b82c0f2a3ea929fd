#include "gui/macro/macro_action_ui.h"

#include "gui/widgets/flow_layout.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>

namespace nolt
{

namespace
{

// Takes a widget out of sight at once and deletes it once the event that
// caused this (perhaps one of its own signals) has been handled.
void discard(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

} // namespace

DeletableKeyWidget::DeletableKeyWidget(KeycodeFilter filter, QWidget *parent)
    : SingleKeyWidget(filter, parent)
{
    setFocusPolicy(Qt::ClickFocus);
}

void DeletableKeyWidget::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete && !event->isAutoRepeat()) {
        set_keycode("KC_NO");
        event->accept();
        return;
    }
    SingleKeyWidget::keyReleaseEvent(event);
}

BasicActionUI::~BasicActionUI() = default;

// --- text ---

ActionTextUI::ActionTextUI(std::shared_ptr<ActionText> a) : BasicActionUI(std::move(a))
{
    text = new QLineEdit();
    const QString value = QString::fromStdString(static_cast<ActionText &>(*act).text);
    // Qt's default of 32767 would cut a longer text at its first edit.
    text->setMaxLength(std::max(MAX_TEXT_FIELD, static_cast<int>(value.size())));
    text->setText(value);
    connect(text, &QLineEdit::textChanged, this, [this](const QString &value) {
        static_cast<ActionText &>(*act).text = value.toStdString();
        emit changed();
    });
}

QWidget *ActionTextUI::widget() const
{
    return text;
}

// --- sequences ---

ActionSequenceUI::ActionSequenceUI(std::shared_ptr<ActionSequence> a) : BasicActionUI(std::move(a))
{
    container = new QWidget();
    layout_ = new FlowLayout(container);
    recreate_sequence();
}

ActionSequenceUI::~ActionSequenceUI()
{
    discard_widgets();
}

void ActionSequenceUI::set_keycode_filter(KeycodeFilter filter)
{
    keycode_filter_ = filter;
    for (auto &w : widgets)
        if (w)
            w->set_keycode_filter(filter);
}

void ActionSequenceUI::discard_widgets()
{
    TabbedKeycodes::close_tray();
    for (auto &w : widgets) {
        if (w && layout_)
            layout_->removeWidget(w);
        discard(w);
    }
    widgets.clear();
    if (btn_plus && layout_)
        layout_->removeWidget(btn_plus);
    discard(btn_plus);
}

void ActionSequenceUI::recreate_sequence()
{
    discard_widgets();
    if (!container || !layout_)
        return;
    for (const std::string &keycode : sequence().sequence) {
        // The keycode is shown as it is held, even one the filter would refuse now.
        auto *w = new DeletableKeyWidget(nullptr, container);
        w->set_keycode(keycode);
        w->set_keycode_filter(keycode_filter_);
        connect(w, &SingleKeyWidget::changed, this, &ActionSequenceUI::on_key_changed);
        layout_->addWidget(w);
        widgets.emplace_back(w);
    }
    btn_plus = new QToolButton(container);
    btn_plus->setText(QStringLiteral("+"));
    const int side = qRound(btn_plus->fontMetrics().height() * 3.2);
    btn_plus->setFixedSize(side, side);
    connect(btn_plus, &QToolButton::clicked, this, &ActionSequenceUI::on_add);
    layout_->addWidget(btn_plus);
}

void ActionSequenceUI::on_add()
{
    sequence().sequence.push_back("KC_TRNS");
    recreate_sequence();
    emit changed();
}

void ActionSequenceUI::on_key_changed()
{
    auto &seq = sequence().sequence;
    for (size_t i = 0; i < widgets.size() && i < seq.size(); ++i) {
        if (widgets[i] && widgets[i]->keycode() == "KC_NO") {
            seq.erase(seq.begin() + static_cast<long>(i));
            recreate_sequence();
            emit changed();
            return;
        }
    }
    for (size_t i = 0; i < widgets.size() && i < seq.size(); ++i)
        if (widgets[i])
            seq[i] = widgets[i]->keycode();
    emit changed();
}

// --- delay ---

ActionDelayUI::ActionDelayUI(std::shared_ptr<ActionDelay> a) : BasicActionUI(std::move(a))
{
    const int64_t delay = static_cast<ActionDelay &>(*act).delay;
    value = new QSpinBox();
    value->setRange(0, static_cast<int>(std::clamp<int64_t>(delay, MAX_DELAY_FIELD, MACRO_MAX_DELAY_MS)));
    value->setValue(static_cast<int>(std::clamp<int64_t>(delay, 0, MACRO_MAX_DELAY_MS)));
    connect(value, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int ms) {
        static_cast<ActionDelay &>(*act).delay = ms;
        emit changed();
    });
}

QWidget *ActionDelayUI::widget() const
{
    return value;
}

// --- by class ---

std::unique_ptr<BasicActionUI> ui_action(const ActionPtr &act)
{
    if (auto a = std::dynamic_pointer_cast<ActionText>(act))
        return std::make_unique<ActionTextUI>(a);
    if (auto a = std::dynamic_pointer_cast<ActionDown>(act))
        return std::make_unique<ActionDownUI>(a);
    if (auto a = std::dynamic_pointer_cast<ActionUp>(act))
        return std::make_unique<ActionUpUI>(a);
    if (auto a = std::dynamic_pointer_cast<ActionTap>(act))
        return std::make_unique<ActionTapUI>(a);
    if (auto a = std::dynamic_pointer_cast<ActionDelay>(act))
        return std::make_unique<ActionDelayUI>(a);
    return nullptr;
}

std::unique_ptr<BasicActionUI> ui_action(ActionType type)
{
    switch (type) {
    case ActionType::Text:
        return std::make_unique<ActionTextUI>();
    case ActionType::Down:
        return std::make_unique<ActionDownUI>();
    case ActionType::Up:
        return std::make_unique<ActionUpUI>();
    case ActionType::Tap:
        return std::make_unique<ActionTapUI>();
    case ActionType::Delay:
        return std::make_unique<ActionDelayUI>();
    }
    return nullptr;
}

} // namespace nolt
