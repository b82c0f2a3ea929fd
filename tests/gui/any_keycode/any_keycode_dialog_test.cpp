#include "core/keycodes/keycode.h"
#include "gui/any_keycode_dialog.h"
#include "gui/i18n.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nolt
{
namespace
{

// The language setting lives in the preferences store: point it at a temporary
// folder so the tests never touch the user's own settings.
class TempSettings : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        dir_ = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir_->isValid());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir_->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_->path());
    }
    void TearDown() override { dir_.reset(); }

  private:
    std::unique_ptr<QTemporaryDir> dir_;
};

const auto *const g_settings = ::testing::AddGlobalTestEnvironment(new TempSettings);

class AnyKeycodeDialogTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_keycodes();
        KeycodeKeyboardInfo k;
        k.nolt_protocol = 6;
        k.layers = 4;
        recreate_keyboard_keycodes(k);
        set_language("en");
    }

    struct View {
        QString label;
        bool ok_enabled;
    };

    static View view(AnyKeycodeDialog &dlg)
    {
        auto *buttons = dlg.findChild<QDialogButtonBox *>();
        return {dlg.findChild<QLabel *>("computed")->text(),
                buttons->button(QDialogButtonBox::Ok)->isEnabled()};
    }

    static void type(AnyKeycodeDialog &dlg, const QString &text)
    {
        dlg.findChild<QLineEdit *>("expression")->setText(text);
    }
};

TEST_F(AnyKeycodeDialogTest, ShowsTheComputedValueAndEnablesOkOnlyForAKeycode)
{
    struct Case {
        const char *text;
        const char *label;
        const char *value;
    };
    const Case cases[] = {
        {"", "Enter an expression", ""},
        {"KC_A", "Computed value: 0x4", "KC_A"},
        {"0x104", "Computed value: 0x104", "LCTL(KC_A)"},
        {"KC_PERC", "Computed value: 0x222", "LSFT(KC_5)"},
        {"LT(2, KC_SPACE)", "Computed value: 0x422C", "LT2(KC_SPACE)"},
        {"RSA(KC_A)", "Computed value: 0x1604", "0x1604"},
        {"QK_BOOT", "Computed value: 0x7C00", "QK_BOOT"},
        {"QK_BOOTLOADER", "Computed value: 0x7C00", "QK_BOOT"}, // QMK's current names
        {"LCTL(KC_KB_VOLUME_UP)", "Computed value: 0x180", "LCTL(KC__VOLUP)"},
        {"0", "Computed value: 0x0", "KC_NO"},
        {"0xFFFF", "Computed value: 0xFFFF", "0xffff"},
        {"1/2", "Invalid input", ""},
        {"0x10000", "Invalid input", ""},
        {"-1", "Invalid input", ""},
        {"LCS(KC_A)", "Invalid input: unknown function 'LCS'", ""},
        {"QK_BOOT | 1", "Invalid input: unknown name 'QK_BOOT'", ""},
        {"RESET", "Invalid input: unknown name 'RESET'", ""},
        {"LT(2", "Invalid input: unexpected end of expression", ""},
    };
    AnyKeycodeDialog dlg("KC_NO");
    for (const Case &c : cases) {
        type(dlg, c.text);
        View v = view(dlg);
        EXPECT_EQ(v.label.toStdString(), c.label) << c.text;
        EXPECT_EQ(dlg.value(), c.value) << c.text;
        EXPECT_EQ(v.ok_enabled, *c.value != '\0') << c.text;
    }
}

TEST_F(AnyKeycodeDialogTest, NumbersBeyondSixteenBitsAreRefused)
{
    // Generation 5 names a few keycodes above 0xFFFF; the keyboard cannot take them.
    KeycodeKeyboardInfo k;
    k.nolt_protocol = 5;
    k.layers = 4;
    recreate_keyboard_keycodes(k);
    AnyKeycodeDialog dlg("PDF(0)");
    EXPECT_EQ(view(dlg).label, "Invalid input");
    EXPECT_FALSE(view(dlg).ok_enabled);
    EXPECT_EQ(dlg.value(), "");
}

TEST_F(AnyKeycodeDialogTest, OpensWithTheInitialKeycodeSelectedAndReturnsItsNormalForm)
{
    AnyKeycodeDialog dlg("KC_ENT");
    auto *edit = dlg.findChild<QLineEdit *>("expression");
    EXPECT_EQ(edit->text(), "KC_ENT");
    EXPECT_EQ(edit->selectedText(), "KC_ENT");
    EXPECT_EQ(dlg.windowTitle(), "Enter an arbitrary keycode");
    EXPECT_EQ(view(dlg).label, "Computed value: 0x28");
    EXPECT_EQ(dlg.value(), "KC_ENTER");

    // ask() returns the value on OK and nothing on Cancel.
    for (bool accept : {true, false}) {
        QTimer::singleShot(0, [accept] {
            auto *d = qobject_cast<AnyKeycodeDialog *>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            type(*d, "LCTL(KC_B)");
            auto *buttons = d->findChild<QDialogButtonBox *>();
            buttons->button(accept ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        });
        std::optional<std::string> got = AnyKeycodeDialog::ask("KC_A");
        EXPECT_EQ(got, accept ? std::optional<std::string>("LCTL(KC_B)") : std::nullopt);
    }
}

// Typing a name offers the keycodes the search finds; the chosen one replaces
// the name before the cursor, not the whole expression.
TEST_F(AnyKeycodeDialogTest, CompletesTheNameBeingTyped)
{
    AnyKeycodeDialog dlg("");
    dlg.show();
    auto *edit = dlg.findChild<QLineEdit *>("expression");
    QCompleter *completer = dlg.completer();
    auto offered = [&] {
        std::vector<std::string> names;
        for (int row = 0; row < completer->completionModel()->rowCount(); ++row)
            names.push_back(
                completer->completionModel()->index(row, 0).data(Qt::UserRole).toString().toStdString());
        return names;
    };
    auto choose = [&](int row) {
        completer->popup()->setCurrentIndex(completer->completionModel()->index(row, 0));
        QTest::keyClick(completer->popup(), Qt::Key_Return);
    };

    QTest::keyClicks(edit, "LCTL(KC_KB_VOL");
    ASSERT_TRUE(completer->popup()->isVisible());
    EXPECT_EQ(offered(), (std::vector<std::string>{"KC_KB_VOLUME_DOWN", "KC_KB_VOLUME_UP"}));
    choose(1);
    EXPECT_FALSE(completer->popup()->isVisible());
    EXPECT_EQ(edit->text(), "LCTL(KC_KB_VOLUME_UP");
    QTest::keyClicks(edit, ")");
    EXPECT_EQ(dlg.value(), "LCTL(KC__VOLUP)");

    // A label in Chinese finds the keycode, whose name goes in.
    edit->clear();
    QKeyEvent chinese(QEvent::KeyPress, 0, Qt::NoModifier,
                      QString::fromUtf8("静音")); // as an input method types
    QApplication::sendEvent(edit, &chinese);
    ASSERT_TRUE(completer->popup()->isVisible());
    EXPECT_EQ(offered().front(), "KC_MUTE");
    choose(0);
    EXPECT_EQ(edit->text(), "KC_MUTE");
    EXPECT_EQ(dlg.value(), "KC_MUTE");

    // Nothing to complete after an operator, nor for a name nothing matches.
    for (const char *text : {"KC_A | ", "KC_A | NO_SUCH_NAME"}) {
        edit->clear();
        QTest::keyClicks(edit, text);
        EXPECT_FALSE(completer->popup()->isVisible()) << text;
    }
}

// Chinese texts; with NOLT_SHOT=<file.png> the dialog is also saved as a picture.
TEST_F(AnyKeycodeDialogTest, SpeaksChinese)
{
    set_language("zh");
    AnyKeycodeDialog dlg("KC_A");
    EXPECT_EQ(view(dlg).label, QString::fromUtf8("计算结果：0x4"));
    EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("输入任意键码"));
    type(dlg, "");
    EXPECT_EQ(view(dlg).label, QString::fromUtf8("输入表达式"));
    type(dlg, "1/2");
    EXPECT_EQ(view(dlg).label, QString::fromUtf8("输入无效"));
    type(dlg, "LCS(KC_A)");
    EXPECT_EQ(view(dlg).label, QString::fromUtf8("输入无效：未知函数 'LCS'"));

    type(dlg, "LT(2, KC_SPACE)");
    dlg.show();
    QImage shot = dlg.grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (qEnvironmentVariableIsSet("NOLT_SHOT")) {
        EXPECT_TRUE(shot.save(qEnvironmentVariable("NOLT_SHOT")));
    }
}

} // namespace
} // namespace nolt
