// One action row of a macro page: arrows to move it, a type selector, the
// action's editor and a remove button, in four grid columns.
#pragma once

#include "gui/macro/macro_action_ui.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QComboBox;
class QGridLayout;
class QToolButton;
class QWidget;

namespace nolt
{

class MacroLine : public QObject
{
    Q_OBJECT
  public:
    // `with_delay` offers the "Delay (ms)" type; `filter` is what new key fields
    // refuse (asked again on every type change, none for any keycode).
    MacroLine(QWidget *container, QGridLayout *grid, std::unique_ptr<BasicActionUI> action, bool with_delay,
              std::function<KeycodeFilter()> filter, QObject *parent = nullptr);
    ~MacroLine() override;

    // Places the line's widgets on a grid row, or takes them out of the grid.
    void insert(int row);
    void remove();
    // Takes the widgets out of sight; they are deleted with the line.
    void discard();

    ActionPtr action() const { return action_ui->act; }
    int row() const { return row_; }

    std::unique_ptr<BasicActionUI> action_ui;
    QPointer<QWidget> arrows;
    QPointer<QToolButton> btn_up, btn_down, btn_remove;
    QPointer<QComboBox> type;

  signals:
    void changed();
    void move_up(nolt::MacroLine *line);
    void move_down(nolt::MacroLine *line);
    void remove_requested(nolt::MacroLine *line);

  private:
    void on_type_changed(int index);
    void adopt(std::unique_ptr<BasicActionUI> action);

    QPointer<QWidget> container_;
    QPointer<QGridLayout> grid_;
    std::function<KeycodeFilter()> filter_;
    int row_ = -1;
};

} // namespace nolt
