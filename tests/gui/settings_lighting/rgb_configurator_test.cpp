// The "Lighting" tab against the simulated keyboards of the lighting gallery
// and the offline keyboard: rows per system, what each control sends, the
// colour dialog, and "Save".
#include "editor_fixture.h"

#include "core/protocol/dummy_keyboard.h"

#include <gmock/gmock.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

using namespace nolt;
using ::testing::ElementsAre;

namespace
{

const Json GLOW = {{"lighting_state",
                    {{"backlight_brightness", 200},
                     {"backlight_effect", 1},
                     {"rgblight_brightness", 150},
                     {"rgblight_effect", 6},
                     {"rgblight_speed", 64},
                     {"rgblight_hue", 20},
                     {"rgblight_sat", 240}}}};

Json prism(const Json &effects, int mode)
{
    return {{"noltrgb_max_brightness", 180},
            {"noltrgb_supported_effects", effects},
            {"lighting_state",
             {{"rgb_mode", mode}, {"rgb_speed", 90}, {"rgb_hue", 200}, {"rgb_sat", 255}, {"rgb_val", 150}}}};
}

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

bool shown(const BasicHandler *h, QWidget *host)
{
    bool all = true;
    for (QWidget *w : h->widgets)
        all = all && w->isVisibleTo(host);
    return all;
}

bool hidden(const BasicHandler *h, QWidget *host)
{
    for (QWidget *w : h->widgets)
        if (w->isVisibleTo(host))
            return false;
    return true;
}

using LightingEditor = EditorTest;

TEST_F(LightingEditor, RowsFollowTheDeclaredSystems)
{
    start("lumo65_glow.json", GLOW);
    QWidget *host = lighting_editor;
    ASSERT_TRUE(lighting_editor->valid());
    EXPECT_EQ(lighting_editor->backlight->widgets.size(), 4u);
    EXPECT_EQ(lighting_editor->rgblight->widgets.size(), 6u);
    EXPECT_TRUE(shown(lighting_editor->backlight, host));
    EXPECT_TRUE(shown(lighting_editor->rgblight, host));
    EXPECT_TRUE(hidden(lighting_editor->noltrgb, host));
    EXPECT_EQ(lighting_editor->backlight->backlight_brightness->value(), 170);
    EXPECT_TRUE(lighting_editor->backlight->backlight_breathing->isChecked());
    EXPECT_EQ(lighting_editor->rgblight->underglow_effect->currentText(), "Rainbow Mood 1");
    EXPECT_EQ(lighting_editor->rgblight->underglow_brightness->value(), 150);
    EXPECT_EQ(lighting_editor->rgblight->underglow_color->text(), " ");
    EXPECT_EQ(lighting_editor->rgblight->underglow_color->styleSheet(),
              swatch_style(QColor::fromHsvF(20 / 255.0, 240 / 255.0, 150 / 255.0)));
    // A refresh reads and sends nothing else.
    EXPECT_TRUE(sim->exchanges().empty());

    // The same editor for a NoltRGB keyboard: only its four rows.
    device->close();
    start("lumo65_prism.json", prism({1, 2, 3}, 2));
    host = lighting_editor;
    EXPECT_TRUE(hidden(lighting_editor->backlight, host));
    EXPECT_TRUE(hidden(lighting_editor->rgblight, host));
    EXPECT_TRUE(shown(lighting_editor->noltrgb, host));
    EXPECT_EQ(lighting_editor->noltrgb->widgets.size(), 8u);
}

TEST_F(LightingEditor, NoLightingNoTab)
{
    start("lumo65_glow.json");
    kb().lighting_qmk_backlight = kb().lighting_qmk_rgblight = false;
    lighting_editor->rebuild(device);
    EXPECT_FALSE(lighting_editor->valid());
}

TEST_F(LightingEditor, BacklightControlsSendAtOnce)
{
    start("lumo65_glow.json", GLOW);
    lighting_editor->backlight->backlight_brightness->setValue(100);
    lighting_editor->backlight->backlight_breathing->setChecked(false);
    EXPECT_THAT(requests(3), ElementsAre(Bytes{0x07, 0x09, 100}, Bytes{0x07, 0x0A, 0}));
}

TEST_F(LightingEditor, EffectsWithoutColourHideTheColourRow)
{
    start("lumo65_glow.json", GLOW);
    auto *h = lighting_editor->rgblight;
    QWidget *host = lighting_editor;
    h->underglow_effect->setCurrentIndex(0); // "All Off"
    EXPECT_FALSE(h->underglow_color->isVisibleTo(host));
    EXPECT_FALSE(h->lbl_underglow_color->isVisibleTo(host));
    h->underglow_effect->setCurrentIndex(1); // "Solid Color"
    EXPECT_TRUE(h->underglow_color->isVisibleTo(host));
    EXPECT_TRUE(h->lbl_underglow_color->isVisibleTo(host));
    EXPECT_THAT(requests(3), ElementsAre(Bytes{0x07, 0x81, 0}, Bytes{0x07, 0x81, 1}));

    // A refresh leaves the row as it is; a rebuild shows every row again.
    h->underglow_effect->setCurrentIndex(0);
    lighting_editor->update_from_keyboard();
    EXPECT_FALSE(h->underglow_color->isVisibleTo(host));
    lighting_editor->rebuild(device);
    EXPECT_TRUE(h->underglow_color->isVisibleTo(host));
}

TEST_F(LightingEditor, UnderglowColourSendsBrightnessBeforeColourAndGreyAsHueZero)
{
    start("lumo65_glow.json", GLOW);
    auto *h = lighting_editor->rgblight;

    picked = QColor(); // cancelled
    h->underglow_color->clicked();
    EXPECT_EQ(dialog_started_with, QColor::fromHsvF(20 / 255.0, 240 / 255.0, 150 / 255.0));
    EXPECT_TRUE(sim->exchanges().empty());

    picked = QColor::fromHsvF(0.5, 1.0, 0.8);
    h->underglow_color->clicked();
    const auto after_pick = requests(4);
    ASSERT_GE(after_pick.size(), 2u);
    EXPECT_EQ(after_pick[0], (Bytes{0x07, 0x80, 204, 0}));
    EXPECT_EQ(after_pick[1], (Bytes{0x07, 0x83, 127, 255}));
    EXPECT_EQ(kb().image().underglow_color, std::make_pair(127, 255));
    EXPECT_EQ(h->underglow_brightness->value(), 204); // the refresh read it back

    sim->clear_exchanges();
    picked = QColor(128, 128, 128); // grey: no hue
    h->underglow_color->clicked();
    const auto grey = requests(4);
    ASSERT_GE(grey.size(), 2u);
    EXPECT_EQ(grey[0], (Bytes{0x07, 0x80, 128, 0}));
    EXPECT_EQ(grey[1], (Bytes{0x07, 0x83, 0, 0}));
}

TEST_F(LightingEditor, UnderglowBrightnessSendsThenRefreshes)
{
    start("lumo65_glow.json", GLOW);
    lighting_editor->rgblight->underglow_brightness->setValue(90);
    const auto sent = requests(3);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], (Bytes{0x07, 0x80, 90}));
    EXPECT_EQ(count({CMD_VIA_LIGHTING_GET_VALUE, QMK_RGBLIGHT_COLOR}), 1u);
    EXPECT_EQ(lighting_editor->rgblight->underglow_color->styleSheet(),
              swatch_style(QColor::fromHsvF(20 / 255.0, 240 / 255.0, 90 / 255.0)));
}

TEST_F(LightingEditor, OfferedEffectsAreTheSupportedOnesInTableOrder)
{
    start("lumo65_prism.json", prism({3, 2, 1, 45, 300}, 2));
    auto *h = lighting_editor->noltrgb;
    EXPECT_EQ(items(h->rgb_effect), (QStringList{"Disable", "Direct Control", "Solid Color", "Alphas Mods"}));
    EXPECT_EQ(h->rgb_effect->currentText(), "Solid Color");
    EXPECT_EQ(h->rgb_brightness->maximum(), 180);
    EXPECT_EQ(h->rgb_brightness->value(), 150);
    EXPECT_EQ(h->rgb_speed->value(), 90);
    EXPECT_EQ(h->rgb_color->styleSheet(), swatch_style(QColor::fromHsvF(200 / 255.0, 1.0, 1.0)));

    h->rgb_effect->setCurrentIndex(3);
    h->rgb_speed->setValue(91);
    h->rgb_brightness->setValue(10);
    EXPECT_THAT(requests(8), ElementsAre(Bytes{0x07, 0x41, 3, 0, 90, 200, 255, 150},
                                         Bytes{0x07, 0x41, 3, 0, 91, 200, 255, 150},
                                         Bytes{0x07, 0x41, 3, 0, 91, 200, 255, 10}));
}

TEST_F(LightingEditor, AModeNotOfferedShowsTheFirstAndSendsNothing)
{
    start("lumo65_prism.json", prism({1, 2, 3}, 24));
    EXPECT_EQ(kb().image().rgb_mode, 24);
    EXPECT_EQ(lighting_editor->noltrgb->rgb_effect->currentIndex(), 0);
    EXPECT_EQ(lighting_editor->noltrgb->rgb_effect->currentText(), "Disable");
    lighting_editor->update_from_keyboard();
    EXPECT_EQ(count({CMD_VIA_LIGHTING_SET_VALUE}), 0u);
    sim->clear_exchanges();
    lighting_editor->noltrgb->rgb_effect->setCurrentIndex(2);
    EXPECT_THAT(requests(4), ElementsAre(Bytes{0x07, 0x41, 2, 0}));
}

TEST_F(LightingEditor, NoltRGBColourKeepsTheBrightness)
{
    start("lumo65_prism.json", prism({1, 2, 3}, 2));
    auto *h = lighting_editor->noltrgb;
    picked = QColor::fromHsvF(0.25, 0.5, 0.2);
    h->rgb_color->clicked();
    EXPECT_EQ(dialog_started_with, QColor::fromHsvF(200 / 255.0, 1.0, 1.0));
    const auto sent = requests(8);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0], (Bytes{0x07, 0x41, 2, 0, 90, 63, 127, 150}));
    EXPECT_EQ(h->rgb_color->styleSheet(), swatch_style(QColor::fromHsvF(63 / 255.0, 127 / 255.0, 1.0)));
    EXPECT_EQ(h->rgb_brightness->value(), 150);
}

TEST_F(LightingEditor, SaveStoresTheLightingInTheKeyboard)
{
    start("lumo65_glow.json", GLOW);
    lighting_editor->backlight->backlight_breathing->setChecked(false);
    lighting_editor->btn_save->click();
    EXPECT_THAT(requests(2), ElementsAre(Bytes{0x07, 0x0A}, Bytes{0x09, 0x00}));
    EXPECT_TRUE(notes.isEmpty());
}

TEST_F(LightingEditor, OfflineKeyboardKeepsEditsInMemoryAndSaysSaveSentNothing)
{
    make_editors();
    auto dummy = std::make_shared<NoltDummyKeyboard>();
    Json def = {{"name", "Offline"},
                {"matrix", {{"rows", 1}, {"cols", 1}}},
                {"lighting", "qmk_backlight_rgblight"},
                {"layouts", {{"keymap", Json::array({Json::array({"0,0"})})}}}};
    dummy->open(&def);
    ASSERT_TRUE(dummy->keyboard);
    lighting_editor->rebuild(dummy);
    ASSERT_TRUE(lighting_editor->valid());
    auto *h = lighting_editor->rgblight;
    h->underglow_brightness->setValue(77); // sends, then refreshes
    picked = QColor::fromHsvF(0.5, 0.5, 0.5);
    h->underglow_color->clicked();
    lighting_editor->backlight->backlight_brightness->setValue(12);
    EXPECT_EQ(dummy->keyboard->image().underglow_brightness, 127);
    EXPECT_EQ(dummy->keyboard->image().underglow_color, std::make_pair(127, 127));
    EXPECT_EQ(h->underglow_brightness->value(), 127);
    EXPECT_EQ(lighting_editor->backlight->backlight_brightness->value(), 12);

    lighting_editor->btn_save->click();
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(notes[0].startsWith("Nothing was sent"));
    EXPECT_EQ(dummy->keyboard->exchange_count, 0u);
}

TEST_F(LightingEditor, ChineseLabels)
{
    set_language("zh");
    make_editors();
    EXPECT_EQ(lighting_editor->backlight->lbl_backlight_brightness->text(), QString::fromUtf8("背光亮度"));
    EXPECT_EQ(lighting_editor->noltrgb->lbl_rgb_effect->text(), QString::fromUtf8("RGB 效果"));
    EXPECT_EQ(lighting_editor->btn_save->text(), QString::fromUtf8("保存"));
    EXPECT_EQ(lighting_editor->rgblight->underglow_effect->itemText(1), "Solid Color"); // effect names stay
}

} // namespace
