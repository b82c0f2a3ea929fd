// Shared set-up of the macro editor tests: a simulated keyboard opened through
// the protocol loader, and the Macros editor rebuilt for it with a stand-in
// recorder that the test feeds with keys.
#pragma once

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/keyboard_firmware.h"
#include "core/sim/sim_backend.h"
#include "gui/editor/macro_recorder.h"
#include "gui/i18n.h"
#include "gui/macro/macro_tab.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"
#include "gui/widgets/key_widget.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A recorder that captures nothing by itself: the test sends the keys.
class StandInRecorder : public nolt::Recorder
{
  public:
    void start(QWidget *) override { recording_ = true; }
    void stop() override { finish(); }
    void fail(const QString &message)
    {
        emit failed(message);
        finish();
    }
    void key(bool down, const std::string &alias) { on_key_event(down, alias); }
    int starts = 0;
};

class MacroEditorSim : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        nolt::set_language("en");
        nolt::reset_keycodes();
        nolt::install_protocol();
        nolt::Unlocker::install(nullptr);
        nolt::prompts().recording_failed = [this](const QString &text) { warnings.push_back(text); };
    }
    void TearDown() override
    {
        if (editor)
            delete editor;
        editor = nullptr;
        flush();
        if (device)
            device->close();
        device.reset();
        nolt::prompts().recording_failed = nullptr;
        nolt::prompts().unlock = nullptr;
        nolt::hidproxy::set_backend(nullptr);
        nolt::set_keyboard_loader(nullptr);
        nolt::reset_keycodes();
        nolt::set_language("zh");
    }

    // Opens the 60% keyboard with 16 macros; `overrides` replace members of
    // its scenario entry.
    void start(nolt::Json overrides = nolt::Json::object())
    {
        nolt::Json dev = {{"type", "keyboard"},
                          {"definition", "../defs/lumo60_knob.json"},
                          {"layers", 2},
                          {"locked", false},
                          {"macro_count", 16},
                          {"macro_buffer_size", 900},
                          {"uid", "0x60A1B2C3D4E5F601"}};
        for (auto &[k, v] : overrides.items())
            dev[k] = v;
        sim = nolt::sim::SimBackend::from_json({{"devices", nolt::Json::array({dev})}},
                                               std::string(NOLT_FIXTURES) + "/scenarios");
        nolt::hidproxy::set_backend(sim);
        device = std::make_shared<nolt::NoltKeyboard>(sim->desc(0));
        device->open();
        auto rec = std::make_unique<StandInRecorder>();
        recorder = rec.get();
        editor = new nolt::MacroRecorder(std::move(rec));
        editor->resize(1000, 700);
        editor->rebuild(device);
        ASSERT_TRUE(editor->valid());
        sim->clear_exchanges();
    }

    // Deferred deletions and queued signals.
    static void flush()
    {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    nolt::Keyboard &kb() { return *device->keyboard; }
    nolt::MacroTab &page(size_t i) { return *editor->macro_tabs.at(i); }
    QString title(int i) { return editor->tabs->tabText(i); }
    std::string saved(size_t i) { return nolt::save_macro_actions(page(i).actions()).dump(); }
    nolt::Bytes firmware_buffer()
    {
        nolt::Bytes out;
        sim->with_firmware(0, [&](nolt::sim::Firmware &f) {
            out = dynamic_cast<nolt::sim::KeyboardFirmware &>(f).memory().macro_buffer;
        });
        return out;
    }

    std::shared_ptr<nolt::sim::SimBackend> sim;
    std::shared_ptr<nolt::NoltKeyboard> device;
    nolt::MacroRecorder *editor = nullptr;
    StandInRecorder *recorder = nullptr;
    std::vector<QString> warnings;
    nolt::clock::ScopedSleeper sleeper{[](int) {}};
};
