// Shared set-up of the editor tests: a simulated keyboard opened through the
// protocol loader, and the two editors rebuilt for it in the window's order.
#pragma once

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"
#include "gui/editor/keymap_editor.h"
#include "gui/editor/layout_editor.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"
#include "gui/widgets/keyboard_widget.h"

#include <gtest/gtest.h>

#include <QPoint>
#include <QTest>

#include <memory>

class SimEditors : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        nolt::reset_keycodes();
        nolt::install_protocol();
    }
    void TearDown() override
    {
        nolt::prompts().unlock = nullptr;
        // Each editor is the layout of its host widget, which owns it; pages
        // that showed them have handed them back.
        if (keymap)
            delete keymap;
        if (layout)
            delete layout;
        keymap = nullptr;
        layout = nullptr;
        if (device)
            device->close();
        device.reset();
        nolt::hidproxy::set_backend(nullptr);
        nolt::set_keyboard_loader(nullptr);
        nolt::reset_keycodes();
    }

    // Opens the 60% keyboard with a knob (4 layers, three layout options);
    // `overrides` replace members of its scenario entry.
    void start(nolt::Json overrides = nolt::Json::object())
    {
        nolt::Json dev = {{"type", "keyboard"},
                          {"definition", "../defs/lumo60_knob.json"},
                          {"layers", 4},
                          {"locked", false},
                          {"uid", "0x60A1B2C3D4E5F601"}};
        for (auto &[k, v] : overrides.items())
            dev[k] = v;
        nolt::Json scenario = {{"devices", nolt::Json::array({dev})}};
        sim = nolt::sim::SimBackend::from_json(scenario, std::string(NOLT_FIXTURES) + "/scenarios");
        nolt::hidproxy::set_backend(sim);
        device = std::make_shared<nolt::NoltKeyboard>(sim->desc(0));
        device->open();
        layout = new nolt::LayoutEditor();
        layout;
        keymap = new nolt::KeymapEditor(layout);
        rebuild(device);
        keymap->resize(1200, 800);
        keymap->show();
        sim->clear_exchanges();
    }

    void rebuild(std::shared_ptr<nolt::NoltDevice> d)
    {
        layout->rebuild(d);
        keymap->rebuild(d);
    }

    nolt::Keyboard &kb() { return *device->keyboard; }
    nolt::KeyboardWidget &widget() { return *keymap->container; }
    std::vector<nolt::drawn::KeyWidget *> &keys() { return keymap->container->widgets; }

    // The drawn keys from the first of six matrix keys in a row (in selection order).
    std::vector<nolt::drawn::KeyWidget *> matrix_run()
    {
        auto &w = keys();
        for (size_t i = 0; i + 6 <= w.size(); ++i) {
            bool all = true;
            for (size_t j = i; j < i + 6; ++j)
                all = all && w[j]->desc.row && !dynamic_cast<nolt::drawn::EncoderWidget *>(w[j]);
            if (all)
                return {w.begin() + static_cast<long>(i), w.end()};
        }
        ADD_FAILURE() << "no six matrix keys in a row";
        return {};
    }

    // A point in widget pixels on a key's inner field, or on its face above that field.
    QPoint point_of(nolt::drawn::KeyWidget *key, bool inner)
    {
        const QRectF face = key->polygon.boundingRect();
        const QPointF p = inner ? key->mask_polygon.boundingRect().center()
                                : QPointF(face.center().x(), face.top() + face.height() * 0.12);
        return (p * widget().get_scale()).toPoint();
    }

    // Clicks a drawn key as a user would: its face, or its inner field.
    void click(nolt::drawn::KeyWidget *key, bool inner = false)
    {
        QTest::mouseClick(&widget(), Qt::LeftButton, {}, point_of(key, inner));
        ASSERT_EQ(widget().active_key, key);
        ASSERT_EQ(widget().active_mask, inner);
    }

    size_t requests(const nolt::Bytes &prefix) const { return sim->count_requests(0, prefix); }

    std::shared_ptr<nolt::sim::SimBackend> sim;
    std::shared_ptr<nolt::NoltKeyboard> device;
    nolt::LayoutEditor *layout = nullptr;
    nolt::KeymapEditor *keymap = nullptr;
    nolt::clock::ScopedSleeper sleeper{[](int) {}};
};
