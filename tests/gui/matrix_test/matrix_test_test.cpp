// The matrix tester: validity by matrix size, the reply's byte layout, and the
// live picture against the simulated firmware's switch matrix.
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "gui/editor/layout_editor.h"
#include "gui/editor/matrix_test.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"
#include "gui/widgets/keyboard_widget.h"

#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace nolt;

namespace
{

TEST(MatrixTestValidity, ByMatrixSizeAndProtocol)
{
    struct Case {
        int rows, cols, nolt;
        bool valid;
    };
    const Case cases[] = {
        {14, 8, 6, true}, {15, 8, 6, false}, {10, 16, 6, false}, {9, 16, 6, true},
        {14, 8, 3, true}, {14, 8, 2, false}, {14, 8, -1, false}, {28, 7, 6, true},
    };
    // Each editor is the layout of its host widget, which owns it.
    auto *layout = new LayoutEditor();
    auto *tester = new MatrixTest();
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rows << "x" << c.cols << " nolt " << c.nolt);
        auto device = std::make_shared<NoltKeyboard>(DeviceDesc{});
        device->keyboard = std::make_shared<Keyboard>(nullptr);
        device->keyboard->rows = c.rows;
        device->keyboard->cols = c.cols;
        device->keyboard->nolt_protocol = c.nolt;
        tester->rebuild(device);
        EXPECT_EQ(tester->valid(), c.valid);
        EXPECT_EQ(tester->keyboardWidget->isEnabled(), c.valid);
    }
    tester->rebuild(nullptr);
    EXPECT_FALSE(tester->valid());
    delete tester;
    delete layout;
}

TEST(MatrixTestDecode, TenColumnsPutColumnsZeroToSevenInTheRowsLastByte)
{
    Bytes reply(32, 0);
    reply[3] = 0x81; // row 0: columns 0 and 7
    reply[2] = 0x02; // row 0: column 9
    reply[4] = 0x01; // row 1: column 8
    const auto pressed = decode_matrix_state(reply, 2, 10);
    std::vector<std::pair<int, int>> on;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 10; ++c)
            if (pressed[r][c])
                on.emplace_back(r, c);
    const std::vector<std::pair<int, int>> want = {{0, 0}, {0, 7}, {0, 9}, {1, 8}};
    EXPECT_EQ(on, want);
    // A short reply reads as released past its end.
    EXPECT_FALSE(decode_matrix_state(Bytes(3, 0xFF), 2, 10)[1][0]);
}

class SimMatrix : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        install_protocol();
        Unlocker::install(nullptr);
    }
    void TearDown() override
    {
        if (tester)
            delete tester;
        if (layout)
            delete layout;
        if (device)
            device->close();
        device.reset();
        nolt::prompts().unlock = nullptr;
        hidproxy::set_backend(nullptr);
        set_keyboard_loader(nullptr);
        reset_keycodes();
    }

    void start(bool locked)
    {
        Json dev = {{"type", "keyboard"},
                    {"definition", "../defs/lumo60_knob.json"},
                    {"layers", 2},
                    {"locked", locked},
                    {"unlock_counter", 2}};
        sim = sim::SimBackend::from_json({{"devices", Json::array({dev})}},
                                         std::string(NOLT_FIXTURES) + "/scenarios");
        hidproxy::set_backend(sim);
        device = std::make_shared<NoltKeyboard>(sim->desc(0));
        device->open();
        layout = new LayoutEditor();
        layout;
        layout->rebuild(device);
        tester = new MatrixTest();
        tester->show();
        tester->rebuild(device);
        ASSERT_TRUE(tester->valid());
    }

    void press(std::vector<std::pair<int, int>> keys)
    {
        sim->with_firmware(0, [&](sim::Firmware &f) {
            dynamic_cast<sim::KeyboardFirmware &>(f).set_matrix_script({{keys, 1}});
        });
    }

    drawn::KeyWidget *drawn_key(int row, int col)
    {
        for (drawn::KeyWidget *w : tester->keyboardWidget->widgets)
            if (w->desc.row == row && w->desc.col == col && !w->desc.encoder_idx)
                return w;
        return nullptr;
    }

    clock::ScopedSleeper sleeper{[](int) {}};
    std::shared_ptr<sim::SimBackend> sim;
    std::shared_ptr<NoltKeyboard> device;
    LayoutEditor *layout = nullptr;
    MatrixTest *tester = nullptr;
};

TEST_F(SimMatrix, PressedWhileDownOnAfterwardsAndResetClearsBoth)
{
    start(false);
    const auto [row, col] = device->keyboard->rowcol.at(3);
    drawn::KeyWidget *key = drawn_key(row, col);
    ASSERT_NE(key, nullptr);

    tester->activate();
    EXPECT_TRUE(tester->timer.isActive());
    press({{row, col}});
    tester->matrix_poller();
    EXPECT_TRUE(key->pressed);
    EXPECT_TRUE(key->on);
    EXPECT_TRUE(tester->unlock_btn->isHidden());

    press({});
    tester->matrix_poller();
    EXPECT_FALSE(key->pressed);
    EXPECT_TRUE(key->on);
    for (drawn::KeyWidget *w : tester->keyboardWidget->widgets) {
        if (w != key) {
            EXPECT_FALSE(w->on || w->pressed);
        }
    }

    tester->reset_keyboard_widget();
    EXPECT_FALSE(key->pressed || key->on);
    tester->deactivate();
    EXPECT_FALSE(tester->timer.isActive());
}

TEST_F(SimMatrix, LockedKeyboardOffersTheUnlockAndLightsNothing)
{
    start(true);
    const auto [row, col] = device->keyboard->rowcol.at(0);
    press({{row, col}});
    tester->activate();
    tester->matrix_poller();
    EXPECT_FALSE(tester->unlock_btn->isHidden());
    EXPECT_FALSE(tester->unlock_lbl->isHidden());
    EXPECT_FALSE(drawn_key(row, col)->on);
    EXPECT_EQ(sim->count_requests(0, {CMD_VIA_GET_KEYBOARD_VALUE, VIA_SWITCH_MATRIX_STATE}), 0u);

    // Unlocked elsewhere: the next tick hides the offer and shows the switch.
    sim->with_firmware(0, [](sim::Firmware &f) {
        auto &fw = dynamic_cast<sim::KeyboardFirmware &>(f);
        fw.set_unlock_holding(true);
    });
    device->keyboard->unlock_start();
    for (int i = 0; i < 5 && device->keyboard->unlock_poll()[0] != 1; ++i) {
    }
    tester->matrix_poller();
    EXPECT_TRUE(tester->unlock_btn->isHidden());
    EXPECT_TRUE(drawn_key(row, col)->pressed);
    tester->deactivate();
}

TEST_F(SimMatrix, AnErrorStopsThePollQuietlyAndShowingTheTabAgainRestartsIt)
{
    start(false);
    tester->activate();
    sim->set_faults(0, {0, 3, 0, -1}); // three requests without reply
    tester->matrix_poller();
    EXPECT_FALSE(tester->timer.isActive());
    tester->deactivate();
    tester->activate();
    EXPECT_TRUE(tester->timer.isActive());
    tester->matrix_poller();
    EXPECT_TRUE(tester->timer.isActive());
    tester->deactivate();
}

TEST_F(SimMatrix, EncodersNeverLightUp)
{
    start(false);
    std::vector<std::pair<int, int>> all;
    for (int r = 0; r < device->keyboard->rows; ++r)
        for (int c = 0; c < device->keyboard->cols; ++c)
            all.emplace_back(r, c);
    press(all);
    tester->activate();
    tester->matrix_poller();
    int encoders = 0;
    for (drawn::KeyWidget *w : tester->keyboardWidget->widgets) {
        if (w->desc.encoder_idx) {
            ++encoders;
            EXPECT_FALSE(w->on || w->pressed);
        } else {
            EXPECT_TRUE(w->pressed);
        }
    }
    EXPECT_GT(encoders, 0);
    tester->deactivate();
}

} // namespace
