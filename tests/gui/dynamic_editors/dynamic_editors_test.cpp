// The four dynamic-entry editors against the simulated keyboard: which tabs
// show, what loading and each kind of edit send, the tap dance marks, "Save"
// and "Revert", and a write the keyboard never took.
#include "dynamic_fixture.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

using namespace nolt;

TEST_F(DynamicEditors, CountsDecideWhichTabsShowAndHowManyPages)
{
    start({{"tap_dance_count", 0},
           {"tap_dance_entries", Json::array()},
           {"combo_count", 200},
           {"key_override_count", 1},
           {"alt_repeat_key_count", 255}});
    EXPECT_FALSE(tap_dance->valid());
    EXPECT_EQ(tap_dance->shown_pages(), 0);
    EXPECT_TRUE(combos->valid());
    EXPECT_EQ(combos->shown_pages(), 128);
    EXPECT_EQ(tab_text(combos, 0), "1");
    EXPECT_EQ(tab_text(combos, 127), "128");
    EXPECT_EQ(kb().image().combo_entries.size(), 200u);
    EXPECT_EQ(key_override->shown_pages(), 1);
    EXPECT_EQ(alt_repeat_key->shown_pages(), 128);
    // Loading 128 pages of every editor writes nothing.
    EXPECT_TRUE(sim->exchanges().empty());
    // The pages show the keyboard's entries.
    EXPECT_EQ(combos->entry(0)->keys[0]->keycode(), "KC_F");
    EXPECT_EQ(combos->entry(0)->output->keycode(), "KC_ESCAPE");
    EXPECT_EQ(key_override->entry(0)->layers->value(), 0xFFFF);
    EXPECT_TRUE(key_override->entry(0)->enable->isChecked());
    EXPECT_TRUE(alt_repeat_key->entry(0)->enable->isChecked());
    EXPECT_EQ(alt_repeat_key->entry(0)->last_key->keycode(), "KC_LEFT");
}

TEST_F(DynamicEditors, OlderProtocolsAndOtherDevicesHideEveryTab)
{
    start({{"nolt_protocol", 3}, {"definition", "../defs/demo40.json"}});
    for (BasicEditor *e : editors())
        EXPECT_FALSE(e->valid());
    for (BasicEditor *e : editors())
        e->rebuild(nullptr);
    EXPECT_FALSE(combos->valid());
    EXPECT_EQ(combos->shown_pages(), 0);
    EXPECT_EQ(combos->keyboard, nullptr);
}

TEST_F(DynamicEditors, TapDanceTermWaitsForSaveAndKeyEditsWriteEveryPage)
{
    start();
    EXPECT_EQ(tab_text(tap_dance, 0), "0");
    EXPECT_EQ(tab_text(tap_dance, 7), "7");
    EXPECT_FALSE(tap_dance->btn_save->isEnabled());
    EXPECT_TRUE(tap_dance->entry(3)->hint->text().contains("TD(3)"));

    tap_dance->entry(1)->tapping_term->setValue(300);
    EXPECT_EQ(tab_text(tap_dance, 1), "1*");
    EXPECT_TRUE(tap_dance->btn_save->isEnabled());
    EXPECT_EQ(sent("DYNAMIC_NOLT_TAP_DANCE_SET"), 0u);

    tap_dance->entry(2)->keys[1]->set_keycode("KC_B");
    EXPECT_EQ(sent("DYNAMIC_NOLT_TAP_DANCE_SET"), 2u);
    EXPECT_EQ(tab_text(tap_dance, 1), "1");
    EXPECT_EQ(tab_text(tap_dance, 2), "2");
    EXPECT_FALSE(tap_dance->btn_save->isEnabled());
    EXPECT_EQ(kb().tap_dance_get(1).tapping_term, 300);
    EXPECT_EQ(kb().tap_dance_get(2).on_hold, "KC_B");
    EXPECT_EQ(firmware_record(0, 1), (Bytes{0x04, 0, 0, 0, 0, 0, 0, 0, 0x2C, 0x01}));

    // "Save" writes a pending term.
    tap_dance->entry(0)->tapping_term->setValue(250);
    tap_dance->btn_save->click();
    EXPECT_EQ(sent("DYNAMIC_NOLT_TAP_DANCE_SET"), 3u);
    EXPECT_EQ(kb().tap_dance_get(0).tapping_term, 250);
    EXPECT_EQ(tab_text(tap_dance, 0), "0");
}

TEST_F(DynamicEditors, TapDanceRevertBringsBackTheLastWrittenTerms)
{
    start();
    tap_dance->entry(1)->tapping_term->setValue(300);
    tap_dance->btn_save->click();
    tap_dance->entry(1)->tapping_term->setValue(999);
    tap_dance->entry(4)->tapping_term->setValue(10);
    sim->clear_exchanges();
    tap_dance->btn_revert->click();
    EXPECT_EQ(tap_dance->entry(1)->tapping_term->value(), 300);
    EXPECT_EQ(tap_dance->entry(4)->tapping_term->value(), 200);
    EXPECT_EQ(tab_text(tap_dance, 1), "1");
    EXPECT_FALSE(tap_dance->btn_save->isEnabled());
    // Only the counts are read again; nothing is written.
    EXPECT_EQ(sim->exchanges().size(), 1u);
    EXPECT_EQ(sent("DYNAMIC_NOLT_GET_NUMBER_OF_ENTRIES"), 1u);
}

TEST_F(DynamicEditors, TapDanceTermAboveTheFieldsRangeIsShownUnchanged)
{
    start({{"tap_dance_entries", Json::parse("[[4, 0, 0, 0, 20000]]")}});
    EXPECT_EQ(tap_dance->entry(0)->tapping_term->value(), 20000);
    EXPECT_EQ(tab_text(tap_dance, 0), "0");
    tap_dance->entry(1)->keys[0]->set_keycode("KC_C");
    EXPECT_EQ(sent("DYNAMIC_NOLT_TAP_DANCE_SET"), 1u);
    EXPECT_EQ(kb().tap_dance_get(0).tapping_term, 20000);
}

TEST_F(DynamicEditors, CheckBoxesWriteTheirBitsAtOnce)
{
    start();
    // Key override 1 starts without "Enable".
    KeyOverrideEntryUI *ko = key_override->entry(1);
    ko->enable->setChecked(true);
    EXPECT_EQ(sent("DYNAMIC_NOLT_KEY_OVERRIDE_SET"), 1u);
    EXPECT_EQ(firmware_record(2, 1).at(9), 0x80);
    ko->options->boxes[3]->setChecked(true);
    EXPECT_EQ(firmware_record(2, 1).at(9), 0x88);
    ko->negative_mods->boxes[5]->setChecked(true); // RShift
    EXPECT_EQ(firmware_record(2, 1).at(7), 0x20);

    AltRepeatKeyEntryUI *ark = alt_repeat_key->entry(0);
    ark->options->boxes[1]->setChecked(true); // "Bidirectional"
    EXPECT_EQ(sent("DYNAMIC_NOLT_ALT_REPEAT_KEY_SET"), 1u);
    EXPECT_EQ(firmware_record(3, 0).at(5), 0x0A);
    EXPECT_TRUE(kb().alt_repeat_key_get(0).options.bidirectional);
    ark->allowed_mods->boxes[0]->setChecked(true);
    EXPECT_EQ(firmware_record(3, 0).at(4), 0x01);

    combos->entry(2)->output->set_keycode("KC_ENTER");
    EXPECT_EQ(sent("DYNAMIC_NOLT_COMBO_SET"), 1u);
    EXPECT_EQ(kb().combo_get(2).output, "KC_ENTER");
}

TEST_F(DynamicEditors, EnableAllSendsOneWritePerBoxThatChanges)
{
    start();
    // Entry 0 holds all sixteen layers already.
    key_override->entry(0)->layers->enable_all->click();
    EXPECT_EQ(sent("DYNAMIC_NOLT_KEY_OVERRIDE_SET"), 0u);
    key_override->entry(1)->layers->enable_all->click();
    EXPECT_EQ(sent("DYNAMIC_NOLT_KEY_OVERRIDE_SET"), 16u);
    EXPECT_EQ(kb().key_override_get(1).layers, 0xFFFF);
    key_override->entry(1)->layers->disable_all->click();
    EXPECT_EQ(sent("DYNAMIC_NOLT_KEY_OVERRIDE_SET"), 32u);
    EXPECT_EQ(firmware_record(2, 1).at(4), 0);
}

// The keyboard never took the write: the page shows the keyboard's entry again,
// the error goes on to the user, and the same edit made again is sent.
TEST_F(DynamicEditors, FailedWriteShowsTheKeyboardsEntryAgain)
{
    start();
    sim::Faults faults;
    faults.drop_replies = 1;
    sim->set_faults(0, faults);
    KeyOverrideEntryUI *ko = key_override->entry(2);
    EXPECT_THROW(ko->enable->setChecked(true), std::runtime_error);
    EXPECT_FALSE(ko->enable->isChecked());
    EXPECT_FALSE(kb().key_override_get(2).options.enabled);
    ko->enable->setChecked(true);
    EXPECT_TRUE(kb().key_override_get(2).options.enabled);
    EXPECT_EQ(firmware_record(2, 2).at(9), 0x80);

    // On the tap dance tab the page keeps the edit, marked as not on the keyboard.
    faults.drop_replies = 20;
    sim->set_faults(0, faults);
    EXPECT_THROW(tap_dance->entry(5)->keys[0]->set_keycode("KC_Z"), std::runtime_error);
    EXPECT_EQ(tab_text(tap_dance, 5), "5*");
    EXPECT_TRUE(tap_dance->btn_save->isEnabled());
    tap_dance->btn_save->click();
    EXPECT_EQ(kb().tap_dance_get(5).on_tap, "KC_Z");
    EXPECT_EQ(tab_text(tap_dance, 5), "5");
}

TEST_F(DynamicEditors, RebuildForAnotherKeyboardShowsItsEntries)
{
    start();
    combos->entry(0)->output->set_keycode("KC_Q");
    start({{"combo_count", 2}, {"combo_entries", Json::parse("[[4, 5, 0, 0, 6]]")}});
    EXPECT_EQ(combos->shown_pages(), 2);
    EXPECT_EQ(combos->entry(0)->output->keycode(), "KC_C");
    EXPECT_TRUE(sim->exchanges().empty());
}
