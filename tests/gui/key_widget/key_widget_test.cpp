// The single-key field, the tab widget that closes the keycode tray, and the
// small widgets of the feature editors.
#include "core/keycodes/keycode.h"
#include "core/keymap/keymaps.h"
#include "gui/any_keycode_dialog.h"
#include "gui/keycode_display.h"
#include "gui/widgets/key_widget.h"
#include "gui/widgets/small_widgets.h"
#include "gui/widgets/tabbed_keycodes.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace nolt;

namespace
{

class KeyField : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        KeycodeKeyboardInfo info;
        info.nolt_protocol = 6;
        info.layers = 4;
        recreate_keyboard_keycodes(info);
        tray = std::make_unique<TabbedKeycodes>();
        tray->make_tray();
        tray->hide();
    }
    void TearDown() override
    {
        KeycodeDisplay::set_keymap_override(*keymaps().front().table);
        tray.reset();
        reset_keycodes();
    }

    // A field shown on screen, large enough to click.
    std::unique_ptr<SingleKeyWidget> field(KeycodeFilter filter = nullptr)
    {
        auto w = std::make_unique<SingleKeyWidget>(filter);
        w->show();
        return w;
    }

    drawn::KeyWidget &key(SingleKeyWidget &w) { return *w.widgets.at(0); }

    // A point on the key's inner field, or on its face above that field.
    QPoint point(SingleKeyWidget &w, bool inner)
    {
        drawn::KeyWidget &k = key(w);
        const QRectF face = k.polygon.boundingRect();
        const QPointF p = inner ? k.mask_polygon.boundingRect().center()
                                : QPointF(face.center().x(), face.top() + face.height() * 0.12);
        return (p * w.get_scale()).toPoint();
    }

    void click(SingleKeyWidget &w, bool inner = false)
    {
        QTest::mouseClick(&w, Qt::LeftButton, {}, point(w, inner));
        ASSERT_TRUE(w.active_key);
        ASSERT_EQ(w.active_mask, inner);
    }

    // The tray hands over a keycode chosen on one of its buttons.
    void choose(const char *keycode) { emit tray->keycode_changed(QString::fromLatin1(keycode)); }

    std::unique_ptr<TabbedKeycodes> tray;
};

} // namespace

TEST_F(KeyField, ShowsItsKeycodeAndReportsOnlyRealChanges)
{
    auto w = field();
    QSignalSpy changed(w.get(), &SingleKeyWidget::changed);
    EXPECT_EQ(w->keycode(), "KC_NO");
    EXPECT_TRUE(key(*w).text.isEmpty());
    EXPECT_EQ(w->get_padding(), 1);
    ASSERT_EQ(w->widgets.size(), 1u);
    EXPECT_EQ(key(*w).desc.row, 0);
    EXPECT_EQ(key(*w).desc.layout_index, -1);

    w->set_keycode("KC_NO");
    EXPECT_EQ(changed.count(), 0);
    w->set_keycode("KC_A");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(key(*w).text, "A");

    // From the tray: the keycode already shown changes nothing.
    click(*w);
    choose("KC_A");
    EXPECT_EQ(changed.count(), 1);
    choose("KC_B");
    EXPECT_EQ(w->keycode(), "KC_B");
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(w->active_key) << "the selection does not move";
    EXPECT_EQ(tray->target, w.get());
}

TEST_F(KeyField, FilterRefusesWhatItDoesNotLetThrough)
{
    auto w = field(keycode_filter_masked);
    QSignalSpy changed(w.get(), &SingleKeyWidget::changed);
    w->set_keycode("LCTL(KC_A)");
    EXPECT_EQ(w->keycode(), "KC_NO");
    EXPECT_EQ(changed.count(), 0);
    w->set_keycode("KC_B");
    EXPECT_EQ(w->keycode(), "KC_B");

    // A masked field shows the tray's basic set.
    click(*w);
    EXPECT_FALSE(tray->basic_keycodes->isHidden());
    EXPECT_TRUE(tray->all_keycodes->isHidden());

    // Replacing the filter keeps the keycode; none means any.
    w->set_keycode_filter(nullptr);
    EXPECT_EQ(w->keycode(), "KC_B");
    w->set_keycode("LCTL(KC_A)");
    EXPECT_EQ(w->keycode(), "LCTL(KC_A)");
}

TEST_F(KeyField, InnerPartTakesBasicKeycodesInsideTheOuterOne)
{
    auto w = field();
    w->set_keycode("LCTL(KC_A)");
    EXPECT_TRUE(key(*w).masked);
    QSignalSpy changed(w.get(), &SingleKeyWidget::changed);

    click(*w, true);
    EXPECT_FALSE(tray->isHidden());
    EXPECT_FALSE(tray->basic_keycodes->isHidden()) << "the inner part offers basic keycodes only";
    choose("KC_B");
    EXPECT_EQ(w->keycode(), "LCTL(KC_B)");
    EXPECT_EQ(changed.count(), 1);
    choose("MO(1)");
    EXPECT_EQ(w->keycode(), "LCTL(KC_B)");
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(w->active_mask);

    // The outer part takes any keycode whole, from the full set.
    click(*w, false);
    EXPECT_FALSE(tray->all_keycodes->isHidden());
    choose("MO(1)");
    EXPECT_EQ(w->keycode(), "MO(1)");
}

TEST_F(KeyField, DoubleClickOpensTheAnyDialogWithTheShownKeycode)
{
    auto w = field();
    w->set_keycode("LCTL(KC_A)");
    // A double click: the first click's press, then the double click itself.
    click(*w);
    QTest::mouseDClick(w.get(), Qt::LeftButton, {}, point(*w, false));
    ASSERT_TRUE(w->any_keycode_dialog);
    EXPECT_TRUE(w->any_keycode_dialog->isModal());
    EXPECT_EQ(w->any_keycode_dialog->value(), "LCTL(KC_A)");
    w->any_keycode_dialog->findChild<QLineEdit *>()->setText("KC_Z");
    w->any_keycode_dialog->accept();
    EXPECT_EQ(w->keycode(), "KC_Z");

    // On the inner part the dialog starts from the inner keycode, and its
    // answer goes inside.
    w->set_keycode("LSFT(KC_A)");
    click(*w, true);
    w->on_anykey();
    ASSERT_TRUE(w->any_keycode_dialog);
    EXPECT_EQ(w->any_keycode_dialog->value(), "KC_A");
    w->any_keycode_dialog->findChild<QLineEdit *>()->setText("KC_Q");
    w->any_keycode_dialog->reject();
    EXPECT_EQ(w->keycode(), "LSFT(KC_A)") << "a cancelled dialog changes nothing";
    w->on_anykey();
    w->any_keycode_dialog->findChild<QLineEdit *>()->setText("KC_Q");
    w->any_keycode_dialog->accept();
    EXPECT_EQ(w->keycode(), "LSFT(KC_Q)");

    // Nothing selected: no dialog.
    w->deselect();
    QPointer<AnyKeycodeDialog> before = w->any_keycode_dialog;
    w->on_anykey();
    EXPECT_EQ(w->any_keycode_dialog, before);
}

TEST_F(KeyField, TheTrayServesOneFieldAtATime)
{
    auto first = field();
    auto second = field();
    click(*first);
    EXPECT_EQ(tray->target, first.get());
    click(*second);
    EXPECT_EQ(tray->target, second.get());
    EXPECT_FALSE(first->active_key) << "the first field was deselected";
    EXPECT_FALSE(tray->isHidden());
    choose("KC_C");
    EXPECT_EQ(second->keycode(), "KC_C");
    EXPECT_EQ(first->keycode(), "KC_NO");

    // A press that selects nothing closes the tray.
    second->resize(second->width() + 200, second->height() + 200);
    QTest::mouseClick(second.get(), Qt::LeftButton, {}, QPoint(second->width() - 2, second->height() - 2));
    EXPECT_FALSE(second->active_key);
    EXPECT_TRUE(tray->isHidden());
    EXPECT_EQ(tray->target, nullptr);

    // A field that goes away is no longer served.
    click(*first);
    first.reset();
    EXPECT_EQ(tray->target, nullptr);
    choose("KC_D");
}

TEST_F(KeyField, NationalLayoutRelabelsLivingFieldsOnly)
{
    auto w = field();
    w->set_keycode("KC_Y");
    EXPECT_EQ(key(*w).text, "Y");
    auto gone = field();
    gone.reset();
    KeycodeDisplay::set_keymap_override(*find_keymap("German (QWERTZ)")->table);
    EXPECT_EQ(key(*w).text, "Z");
}

TEST_F(KeyField, TabWidgetClosesTheTrayOnClicksAndTabChanges)
{
    TabWidgetWithKeycodes tabs;
    auto *page = new QWidget();
    auto *w = new SingleKeyWidget();
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(w);
    layout->addStretch();
    tabs.addTab(page, "one");
    tabs.addTab(new QWidget(), "two");
    tabs.resize(400, 300);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));

    // The click on the field opens the tray; its release stays with the field.
    click(*w);
    EXPECT_FALSE(tray->isHidden());
    EXPECT_EQ(tray->target, w);

    // A click elsewhere on the page reaches the tab widget: tray closed, field deselected.
    QTest::mouseClick(page, Qt::LeftButton, {}, QPoint(page->width() / 2, page->height() - 5));
    EXPECT_TRUE(tray->isHidden());
    EXPECT_FALSE(w->active_key);

    click(*w);
    EXPECT_FALSE(tray->isHidden());
    tabs.setCurrentIndex(1);
    EXPECT_TRUE(tray->isHidden());
    EXPECT_FALSE(w->active_key);
}

TEST(SmallWidgets, ClickableLabelReportsPressesAndCheckBoxHasNoPadding)
{
    ClickableLabel label;
    label.setText(" ");
    label.resize(20, 20);
    label.show();
    QSignalSpy clicked(&label, &ClickableLabel::clicked);
    QTest::mouseClick(&label, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);
    QTest::mousePress(&label, Qt::RightButton);
    EXPECT_EQ(clicked.count(), 2);

    CheckBoxNoPadding box("Enabled");
    EXPECT_EQ(box.text(), "Enabled");
    EXPECT_EQ(box.styleSheet(), "QCheckBox { padding: 0; }");
    EXPECT_EQ(CheckBoxNoPadding().styleSheet(), "QCheckBox { padding: 0; }");
}
