// The matrix tester: while its tab is current, the keyboard picture lights up
// every key whose switch is closed, read live from the firmware's switch matrix,
// and keeps each key pressed at least once marked until "Reset".
#pragma once

#include "core/protocol/keyboard_comm.h"
#include "gui/editor/basic_editor.h"
#include "gui/widgets/keyboard_widget.h"

#include <QTimer>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;

namespace nolt
{

class KeyboardWidget;
class LayoutEditor;

// The pressed flags of a rows x cols matrix decoded from a switch-matrix reply:
// from byte 2 on, each row takes ceil(cols / 8) bytes, the last byte holding
// columns 0 to 7. Bytes missing from a short reply read as released.
std::vector<std::vector<bool>> decode_matrix_state(const Bytes &reply, int rows, int cols);

class MatrixTest : public BasicEditor
{
    Q_OBJECT
  public:
    explicit MatrixTest(QWidget *parent = nullptr);
    ~MatrixTest() override;

    bool valid() override;
    void rebuild(std::shared_ptr<NoltDevice> device) override;
    void activate() override;
    void deactivate() override;

    void unlock();
    void reset_keyboard_widget();
    // One tick of the poll.
    void matrix_poller();

    KeyboardChoices choices;
    KeyboardWidget *keyboardWidget;
    QPushButton *unlock_btn;
    QPushButton *reset_btn;
    QLabel *unlock_lbl;
    QWidget *grabber;
    QTimer timer;
    std::shared_ptr<Keyboard> keyboard;

  private:
    void redraw();
};

} // namespace nolt
