#include "gui/editor/matrix_test.h"

#include "core/protocol/constants.h"
#include "gui/editor/layout_editor.h"
#include "gui/i18n.h"
#include "gui/unlocker.h"
#include "gui/widgets/keyboard_widget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <stdexcept>

namespace nolt
{

namespace
{
// Bytes the firmware's reply has room for after its two header bytes.
constexpr int MATRIX_REPLY_ROW_BYTES = 28;
constexpr int POLL_INTERVAL_MS = 20;
} // namespace

std::vector<std::vector<bool>> decode_matrix_state(const Bytes &reply, int rows, int cols)
{
    std::vector<std::vector<bool>> pressed(static_cast<size_t>(std::max(rows, 0)),
                                           std::vector<bool>(static_cast<size_t>(std::max(cols, 0)), false));
    const int row_bytes = (cols + 7) / 8;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const size_t at = 2 + static_cast<size_t>(r) * row_bytes + (row_bytes - 1 - c / 8);
            if (at < reply.size() && (reply[at] >> (c % 8)) & 1)
                pressed[static_cast<size_t>(r)][static_cast<size_t>(c)] = true;
        }
    }
    return pressed;
}

MatrixTest::MatrixTest(QWidget *parent) : BasicEditor(parent)
{
    keyboardWidget = new KeyboardWidget(&choices);
    keyboardWidget->set_enabled(false);

    unlock_btn = new QPushButton(QStringLiteral("Unlock"));
    reset_btn = new QPushButton(nolt::tr("MatrixTest", "Reset"));
    unlock_lbl = new QLabel(nolt::tr("MatrixTest", "Unlock the keyboard before testing:"));

    auto *row = new QHBoxLayout();
    row->addStretch();
    row->addWidget(unlock_lbl);
    row->addWidget(unlock_btn);
    row->addWidget(reset_btn);

    box()->addWidget(keyboardWidget, 0, Qt::AlignCenter);
    box()->addLayout(row);

    // Only receives the keyboard grab: keys pressed for testing reach no other widget.
    grabber = new QWidget();
    grabber->setObjectName(QStringLiteral("matrix_test_grabber"));

    connect(unlock_btn, &QPushButton::clicked, this, &MatrixTest::unlock);
    connect(reset_btn, &QPushButton::clicked, this, &MatrixTest::reset_keyboard_widget);
    connect(&timer, &QTimer::timeout, this, &MatrixTest::matrix_poller);
}

MatrixTest::~MatrixTest()
{
    delete grabber;
}

bool MatrixTest::valid()
{
    auto *kb = dynamic_cast<NoltKeyboard *>(device.get());
    if (!kb || !kb->keyboard)
        return false;
    const Keyboard &k = *kb->keyboard;
    // The firmware's own size rule: cols / 8 + 1 bytes per row, at most 28 bytes.
    return k.nolt_protocol >= NOLT_PROTOCOL_MATRIX_TESTER &&
           (k.cols / 8 + 1) * k.rows <= MATRIX_REPLY_ROW_BYTES;
}

void MatrixTest::rebuild(std::shared_ptr<NoltDevice> d)
{
    BasicEditor::rebuild(std::move(d));
    if (valid()) {
        const auto shown = static_cast<NoltKeyboard *>(device.get())->keyboard;
        const bool another = shown != keyboard;
        keyboard = shown;
        choices.set_keyboard(keyboard);
        keyboardWidget->set_keys(keyboard->keys, keyboard->encoders);
        if (another)
            keyboardWidget->fit_to_screen();
        redraw();
    } else {
        keyboard = nullptr;
        choices.set_keyboard(nullptr);
        timer.stop();
    }
    keyboardWidget->setEnabled(valid());
}

void MatrixTest::activate()
{
    grabber->grabKeyboard();
    timer.start(POLL_INTERVAL_MS);
}

void MatrixTest::deactivate()
{
    grabber->releaseKeyboard();
    timer.stop();
}

void MatrixTest::unlock()
{
    if (!keyboard)
        return;
    // The poll pauses while the dialog waits, so the two do not interleave their requests.
    const bool polling = timer.isActive();
    timer.stop();
    struct Resume {
        QTimer &timer;
        bool polling;
        ~Resume()
        {
            if (polling)
                timer.start(POLL_INTERVAL_MS);
        }
    } resume{timer, polling};
    // Held for the dialog's event loop, in which the editor may be rebuilt.
    const std::shared_ptr<Keyboard> kb = keyboard;
    Unlocker::unlock(*kb);
}

void MatrixTest::reset_keyboard_widget()
{
    for (drawn::KeyWidget *w : keyboardWidget->widgets) {
        w->setPressed(false);
        w->setOn(false);
    }
    redraw();
}

void MatrixTest::redraw()
{
    keyboardWidget->update_layout();
    keyboardWidget->update();
    keyboardWidget->updateGeometry();
}

void MatrixTest::matrix_poller()
{
    if (!valid() || !keyboard) {
        timer.stop();
        return;
    }
    std::optional<Bytes> reply;
    try {
        if (keyboard->get_unlock_status(3) != 1) {
            unlock_btn->show();
            unlock_lbl->show();
            return;
        }
        unlock_btn->hide();
        unlock_lbl->hide();
        reply = keyboard->matrix_poll();
    } catch (const std::runtime_error &) {
        // A keyboard that stops answering ends the poll quietly; showing the tab again restarts it.
        timer.stop();
        return;
    }
    if (!reply || reply->empty()) {
        timer.stop();
        return;
    }
    const auto pressed = decode_matrix_state(*reply, keyboard->rows, keyboard->cols);
    for (drawn::KeyWidget *w : keyboardWidget->widgets) {
        if (!w->desc.row || !w->desc.col || w->desc.encoder_idx)
            continue;
        const int r = *w->desc.row, c = *w->desc.col;
        if (r < 0 || c < 0 || r >= keyboard->rows || c >= keyboard->cols)
            continue;
        const bool down = pressed[static_cast<size_t>(r)][static_cast<size_t>(c)];
        w->setPressed(down);
        if (down)
            w->setOn(true);
    }
    redraw();
}

} // namespace nolt
