// The editors of one macro action each: a text field, a row of key fields, or
// a number of milliseconds. Each holds its action and reports every edit.
#pragma once

#include "core/protocol/macro.h"
#include "gui/widgets/key_widget.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QLineEdit;
class QSpinBox;
class QToolButton;

namespace nolt
{

class FlowLayout;

// The single-key field of a sequence: it takes focus on a click, and the
// Delete key released over it empties it (KC_NO), which removes it.
class DeletableKeyWidget : public SingleKeyWidget
{
    Q_OBJECT
  public:
    explicit DeletableKeyWidget(KeycodeFilter keycode_filter = nullptr, QWidget *parent = nullptr);

  protected:
    void keyReleaseEvent(QKeyEvent *event) override;
};

// The items of a line's type selector, in order.
enum class ActionType { Text = 0, Down, Up, Tap, Delay };

class BasicActionUI : public QObject
{
    Q_OBJECT
  public:
    explicit BasicActionUI(ActionPtr act) : act(std::move(act)) {}
    ~BasicActionUI() override;
    // The widget in the line's third column; the editor deletes it when it goes.
    virtual QWidget *widget() const = 0;
    virtual ActionType type() const = 0;
    // Key fields refuse what the filter refuses (none means any keycode).
    virtual void set_keycode_filter(KeycodeFilter) {}

    ActionPtr act;

  signals:
    void changed();
};

class ActionTextUI : public BasicActionUI
{
    Q_OBJECT
  public:
    // The field holds as much as the largest macro buffer (16-bit size) can.
    static constexpr int MAX_TEXT_FIELD = 0xFFFF;
    explicit ActionTextUI(std::shared_ptr<ActionText> act = std::make_shared<ActionText>());
    QWidget *widget() const override;
    ActionType type() const override { return ActionType::Text; }
    QPointer<QLineEdit> text;
};

class ActionSequenceUI : public BasicActionUI
{
    Q_OBJECT
  public:
    explicit ActionSequenceUI(std::shared_ptr<ActionSequence> act);
    ~ActionSequenceUI() override;
    QWidget *widget() const override { return container; }
    void set_keycode_filter(KeycodeFilter filter) override;
    ActionSequence &sequence() const { return static_cast<ActionSequence &>(*act); }

    // "+": a KC_TRNS more.
    void on_add();
    // A key field changed: the first emptied one leaves the sequence, or else
    // every field's keycode is copied into it.
    void on_key_changed();

    QPointer<QWidget> container;
    std::vector<QPointer<DeletableKeyWidget>> widgets;
    QPointer<QToolButton> btn_plus;

  private:
    void recreate_sequence();
    void discard_widgets();
    QPointer<FlowLayout> layout_;
    KeycodeFilter keycode_filter_ = nullptr;
};

class ActionDownUI : public ActionSequenceUI
{
    Q_OBJECT
  public:
    explicit ActionDownUI(std::shared_ptr<ActionDown> act = std::make_shared<ActionDown>())
        : ActionSequenceUI(std::move(act))
    {
    }
    ActionType type() const override { return ActionType::Down; }
};

class ActionUpUI : public ActionSequenceUI
{
    Q_OBJECT
  public:
    explicit ActionUpUI(std::shared_ptr<ActionUp> act = std::make_shared<ActionUp>())
        : ActionSequenceUI(std::move(act))
    {
    }
    ActionType type() const override { return ActionType::Up; }
};

class ActionTapUI : public ActionSequenceUI
{
    Q_OBJECT
  public:
    explicit ActionTapUI(std::shared_ptr<ActionTap> act = std::make_shared<ActionTap>())
        : ActionSequenceUI(std::move(act))
    {
    }
    ActionType type() const override { return ActionType::Tap; }
};

class ActionDelayUI : public BasicActionUI
{
    Q_OBJECT
  public:
    // The number field runs to 64000 ms, further when the action already holds
    // more (a buffer can hold up to 65024 ms).
    static constexpr int MAX_DELAY_FIELD = 64000;
    explicit ActionDelayUI(std::shared_ptr<ActionDelay> act = std::make_shared<ActionDelay>());
    QWidget *widget() const override;
    ActionType type() const override { return ActionType::Delay; }
    QPointer<QSpinBox> value;
};

// The editor of an action, by the action's class; none for an unknown one.
std::unique_ptr<BasicActionUI> ui_action(const ActionPtr &act);
// A new, empty editor of a type.
std::unique_ptr<BasicActionUI> ui_action(ActionType type);

} // namespace nolt
