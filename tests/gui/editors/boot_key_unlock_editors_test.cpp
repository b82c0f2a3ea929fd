// The editors that write as the user edits ask for the unlock themselves:
// before anything is sent when the write puts the bootloader key where a
// keypress reaches it, and not otherwise. An accepted unlock lets the write
// through; a refused one sends nothing and leaves the keyboard as it was.
// (Which writes a keyboard refuses without the unlock is the core's table.)
#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"
#include "gui/editor/alt_repeat_key.h"
#include "gui/editor/combos.h"
#include "gui/editor/key_override.h"
#include "gui/editor/keymap_editor.h"
#include "gui/editor/layout_editor.h"
#include "gui/editor/macro_recorder.h"
#include "gui/editor/tap_dance.h"
#include "gui/macro/macro_tab.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"
#include "gui/widgets/key_widget.h"
#include "gui/widgets/keyboard_widget.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace nolt;

namespace
{

// What the user answers when the unlock is asked for; the one place tests
// replace the question.
using UnlockAnswer = std::function<bool(Keyboard &)>;
void answer_unlock(UnlockAnswer answer)
{
    prompts().unlock = std::move(answer);
}

class EditorUnlock : public ::testing::Test
{
  public:
    void SetUp() override
    {
        reset_keycodes();
        install_protocol();
    }
    void TearDown() override
    {
        answer_unlock(nullptr);
        for (BasicEditor *e : editors())
            if (e)
                delete e;
        if (device)
            device->close();
        device.reset();
        hidproxy::set_backend(nullptr);
        set_keyboard_loader(nullptr);
        reset_keycodes();
    }

    std::vector<BasicEditor *> editors()
    {
        return {keymap, layout, tap_dance, combos, key_override, alt_repeat_key, macros};
    }

    // The 60% keyboard with a knob and two entries in each table, every editor built for it.
    void start()
    {
        TearDown();
        SetUp();
        const Json dev = {{"type", "keyboard"},       {"definition", "../defs/lumo60_knob.json"},
                          {"locked", false},          {"tap_dance_count", 2},
                          {"combo_count", 2},         {"key_override_count", 2},
                          {"alt_repeat_key_count", 2}};
        sim = sim::SimBackend::from_json({{"devices", Json::array({dev})}},
                                         std::string(NOLT_FIXTURES) + "/scenarios");
        hidproxy::set_backend(sim);
        device = std::make_shared<NoltKeyboard>(sim->desc(0));
        device->open();
        layout = new LayoutEditor();
        keymap = new KeymapEditor(layout);
        tap_dance = new TapDance();
        combos = new Combos();
        key_override = new KeyOverride();
        alt_repeat_key = new AltRepeatKey();
        macros = new MacroRecorder(nullptr);
        for (BasicEditor *e : editors())
            e->rebuild(device);
        keymap->resize(1200, 800);
        keymap->show();
        sim->clear_exchanges();
    }

    Keyboard &kb() { return *device->keyboard; }

    // Selects the first matrix key of the keymap and returns its position on layer 0.
    std::tuple<int, int, int> select_first_key()
    {
        for (drawn::KeyWidget *key : keymap->container->widgets) {
            if (!key->desc.row || dynamic_cast<drawn::EncoderWidget *>(key))
                continue;
            KeyboardWidget &widget = *keymap->container;
            const QRectF face = key->polygon.boundingRect();
            const QPointF on_face(face.center().x(), face.top() + face.height() * 0.12);
            QTest::mouseClick(&widget, Qt::LeftButton, {}, (on_face * widget.get_scale()).toPoint());
            EXPECT_EQ(widget.active_key, key);
            return {0, *key->desc.row, *key->desc.col};
        }
        throw std::runtime_error("no matrix key");
    }

    size_t writes() const
    {
        size_t n = 0;
        for (const auto &[name, count] : sim->command_counts(0))
            if (name.find("SET_") != std::string::npos || name.rfind("_SET") == name.size() - 4)
                n += count;
        return n;
    }

    std::shared_ptr<sim::SimBackend> sim;
    std::shared_ptr<NoltKeyboard> device;
    LayoutEditor *layout = nullptr;
    KeymapEditor *keymap = nullptr;
    TapDance *tap_dance = nullptr;
    Combos *combos = nullptr;
    KeyOverride *key_override = nullptr;
    AltRepeatKey *alt_repeat_key = nullptr;
    MacroRecorder *macros = nullptr;
    clock::ScopedSleeper sleeper{[](int) {}};
};

struct Row {
    const char *name;
    std::function<void(EditorUnlock &)> edit; // the user's edit
    std::function<bool(EditorUnlock &)> held; // whether the keyboard holds it
    bool asks;
    std::function<void(EditorUnlock &)> prepare = nullptr; // made before, with the unlock accepted
};

std::vector<Row> rows()
{
    using T = EditorUnlock;
    static std::tuple<int, int, int> key;
    return {
        {"keymap: the bootloader key",
         [](T &t) {
             key = t.select_first_key();
             t.keymap->set_key(RESET_KEYCODE);
         },
         [](T &t) { return t.kb().image().layout.at(key) == RESET_KEYCODE; }, true},
        {"keymap: another key",
         [](T &t) {
             key = t.select_first_key();
             t.keymap->set_key("KC_Q");
         },
         [](T &t) { return t.kb().image().layout.at(key) == "KC_Q"; }, false},
        {"combo: the bootloader key as a key",
         [](T &t) { t.combos->entry(0)->keys[2]->set_keycode(RESET_KEYCODE); },
         [](T &t) { return t.kb().combo_get(0).keys[2] == RESET_KEYCODE; }, false},
        {"combo: the bootloader key as the output",
         [](T &t) { t.combos->entry(0)->output->set_keycode(RESET_KEYCODE); },
         [](T &t) { return t.kb().combo_get(0).output == RESET_KEYCODE; }, true},
        {"alt repeat key: the bootloader key as the alt key",
         [](T &t) { t.alt_repeat_key->entry(1)->alt_key->set_keycode(RESET_KEYCODE); },
         [](T &t) { return t.kb().alt_repeat_key_get(1).alt_keycode == RESET_KEYCODE; }, true},
        {"alt repeat key: the bootloader key as the last key",
         [](T &t) { t.alt_repeat_key->entry(0)->last_key->set_keycode(RESET_KEYCODE); },
         [](T &t) { return t.kb().alt_repeat_key_get(0).keycode == RESET_KEYCODE; }, true},
        {"key override: the bootloader key as the replacement",
         [](T &t) { t.key_override->entry(0)->replacement->set_keycode(RESET_KEYCODE); },
         [](T &t) { return t.kb().key_override_get(0).replacement == RESET_KEYCODE; }, true},
        {"key override: the bootloader key as the trigger",
         [](T &t) { t.key_override->entry(1)->trigger->set_keycode(RESET_KEYCODE); },
         [](T &t) { return t.kb().key_override_get(1).trigger == RESET_KEYCODE; }, false},
        {"tap dance: the bootloader key on hold, saved",
         [](T &t) {
             t.tap_dance->entry(1)->keys[1]->set_keycode(RESET_KEYCODE);
             t.tap_dance->btn_save->click();
         },
         [](T &t) { return t.kb().tap_dance_get(1).on_hold == RESET_KEYCODE; }, true},
        {"macros: a macro saved",
         [](T &t) {
             t.macros->shown_tabs().at(0)->on_tap_enter();
             t.macros->btn_save->click();
         },
         [](T &t) { return !t.kb().save_macro().at(0).empty(); }, true},
        {"combo: another entry beside one that sends the bootloader key",
         [](T &t) { t.combos->entry(1)->keys[0]->set_keycode("KC_A"); },
         [](T &t) { return t.kb().combo_get(1).keys[0] == "KC_A"; }, false,
         [](T &t) { t.combos->entry(0)->output->set_keycode(RESET_KEYCODE); }},
    };
}

TEST_F(EditorUnlock, EachEditorAsksBeforeSendingTheBootloaderKey)
{
    for (const Row &r : rows()) {
        SCOPED_TRACE(r.name);
        start();
        if (r.prepare) {
            answer_unlock([](Keyboard &) { return true; });
            r.prepare(*this);
            sim->clear_exchanges();
        }

        // Accepted: asked once, before anything was sent, then written.
        std::vector<size_t> asked; // writes sent when the question came
        answer_unlock([&](Keyboard &) {
            asked.push_back(writes());
            return true;
        });
        r.edit(*this);
        EXPECT_EQ(asked, r.asks ? std::vector<size_t>{0} : std::vector<size_t>{});
        EXPECT_TRUE(r.held(*this));
        EXPECT_GT(writes(), 0u);

        if (!r.asks)
            continue;
        // Refused: nothing sent, the keyboard as it was.
        start();
        answer_unlock([](Keyboard &) -> bool { throw std::runtime_error("not unlocked"); });
        const KeyboardImage before = kb().image();
        bool reached_caller = false;
        try {
            r.edit(*this);
        } catch (const std::runtime_error &) {
            reached_caller = true; // the window shows it
        }
        EXPECT_TRUE(reached_caller) << "the refusal was swallowed";
        EXPECT_EQ(writes(), 0u);
        EXPECT_FALSE(r.held(*this));
        EXPECT_EQ(kb().image(), before);
    }
}

} // namespace
