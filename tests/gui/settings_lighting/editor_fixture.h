// A simulated keyboard opened through the protocol loader, with the settings
// and lighting editors rebuilt for it, and the exchange log at hand.
#pragma once

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/device/nolt_device.h"
#include "core/keycodes/keycode.h"
#include "core/protocol/constants.h"
#include "core/protocol/keyboard_comm.h"
#include "core/sim/sim_backend.h"
#include "gui/app_context.h"
#include "gui/editor/qmk_settings.h"
#include "gui/editor/rgb_configurator.h"
#include "gui/i18n.h"
#include "gui/prompts.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>

#include <memory>

class EditorTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        nolt::reset_keycodes();
        nolt::install_protocol();
        nolt::set_language("en");
        nolt::QmkSettings::initialize(nolt::ApplicationContext(QCoreApplication::applicationDirPath()));
        nolt::prompts().ask = [this](const QString &q) {
            questions << q;
            return answer;
        };
        nolt::prompts().pick_color = [this](const QColor &initial) {
            dialog_started_with = initial;
            return picked;
        };
        nolt::prompts().notice = [this](const QString &m) { notes << m; };
    }
    void TearDown() override
    {
        if (settings_editor)
            delete settings_editor;
        if (lighting_editor)
            delete lighting_editor;
        if (device)
            device->close();
        device.reset();
        nolt::prompts().ask = nullptr;
        nolt::prompts().pick_color = nullptr;
        nolt::prompts().notice = nullptr;
        nolt::hidproxy::set_backend(nullptr);
        nolt::set_keyboard_loader(nullptr);
        nolt::set_settings_schema(nullptr);
        nolt::reset_keycodes();
        nolt::set_language("en");
    }

    // A keyboard of `definition` (a gallery file) with `overrides` over its scenario entry.
    void start(const char *definition, nolt::Json overrides = nolt::Json::object())
    {
        nolt::Json dev = {
            {"type", "keyboard"}, {"definition", std::string("../defs/") + definition}, {"locked", false}};
        for (auto &[k, v] : overrides.items())
            dev[k] = v;
        sim = nolt::sim::SimBackend::from_json({{"devices", nolt::Json::array({dev})}},
                                               std::string(NOLT_FIXTURES) + "/scenarios");
        nolt::hidproxy::set_backend(sim);
        device = std::make_shared<nolt::NoltKeyboard>(sim->desc(0));
        device->open();
        make_editors();
        settings_editor->rebuild(device);
        lighting_editor->rebuild(device);
        sim->clear_exchanges();
    }

    void make_editors()
    {
        settings_editor = new nolt::QmkSettings();
        settings_editor->resize(900, 600);
        settings_editor->show();
        lighting_editor = new nolt::RGBConfigurator();
        lighting_editor->resize(900, 600);
        lighting_editor->show();
    }

    nolt::Keyboard &kb() { return *device->keyboard; }

    // Requests since the last clear, each cut to `len` bytes.
    std::vector<nolt::Bytes> requests(size_t len = 8) const
    {
        std::vector<nolt::Bytes> out;
        for (const auto &e : sim->exchanges())
            out.emplace_back(e.request.begin(), e.request.begin() + std::min(len, e.request.size()));
        return out;
    }
    size_t count(const nolt::Bytes &prefix) const { return sim->count_requests(0, prefix); }

    std::shared_ptr<nolt::sim::SimBackend> sim;
    std::shared_ptr<nolt::NoltKeyboard> device;
    nolt::QmkSettings *settings_editor = nullptr;
    nolt::RGBConfigurator *lighting_editor = nullptr;
    QStringList questions;
    bool answer = false;
    QColor picked;
    QColor dialog_started_with;
    QStringList notes;
    nolt::clock::ScopedSleeper sleeper{[](int) {}};
};
