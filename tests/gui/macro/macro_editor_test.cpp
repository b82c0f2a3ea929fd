// The Macros tab against the simulated keyboard: memory label and titles,
// Save after the unlock, Revert, line editing, the generation gates, and the
// text editor's refusals that leave the page as it was.
#include "macro_fixture.h"

#include "gui/macro/macro_action_ui.h"
#include "gui/textbox_window.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace nolt;

namespace
{

size_t count_prefix(const std::vector<sim::Exchange> &log, const Bytes &prefix, size_t from = 0)
{
    size_t n = 0;
    for (size_t i = from; i < log.size(); ++i)
        n += log[i].request.size() >= prefix.size() &&
             std::equal(prefix.begin(), prefix.end(), log[i].request.begin());
    return n;
}

ActionSequenceUI &sequence_ui(MacroTab &page, size_t line)
{
    return dynamic_cast<ActionSequenceUI &>(*page.lines.at(line)->action_ui);
}

} // namespace

TEST_F(MacroEditorSim, SixteenEmptyMacrosShowTheirCountMemoryAndPlainTitles)
{
    start();
    EXPECT_EQ(editor->tabs->count(), 16);
    EXPECT_EQ(editor->lbl_memory->text().toStdString(), "Memory used by macros: 16/900");
    EXPECT_TRUE(editor->lbl_memory->styleSheet().isEmpty());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(title(i).toStdString(), "M" + std::to_string(i));
    EXPECT_FALSE(editor->btn_save->isEnabled());
    // A change marks its page only, and enables Save.
    page(3).on_tap_enter();
    EXPECT_EQ(title(3).toStdString(), "M3*");
    EXPECT_EQ(title(2).toStdString(), "M2");
    EXPECT_EQ(editor->lbl_memory->text().toStdString(), "Memory used by macros: 19/900");
    EXPECT_TRUE(editor->btn_save->isEnabled());
}

TEST_F(MacroEditorSim, MemoryAtTheLimitSavesOneByteOverDoesNot)
{
    start({{"macro_buffer_size", 100}});
    page(0).on_add_action();
    auto &text = dynamic_cast<ActionTextUI &>(*page(0).lines[0]->action_ui);
    struct Case {
        int chars;
        bool save, red;
    };
    // 16 terminators + the text.
    for (const Case c : {Case{84, true, false}, Case{85, false, true}, Case{83, true, false}}) {
        SCOPED_TRACE(c.chars);
        text.text->setText(QString(c.chars, QLatin1Char('x')));
        EXPECT_EQ(editor->lbl_memory->text(),
                  QStringLiteral("Memory used by macros: %1/100").arg(16 + c.chars));
        EXPECT_EQ(editor->btn_save->isEnabled(), c.save);
        EXPECT_EQ(editor->lbl_memory->styleSheet(),
                  c.red ? QStringLiteral("QLabel { color: red; }") : QString());
    }
}

TEST_F(MacroEditorSim, SaveUnlocksFirstThenWritesTheBufferOnce)
{
    start({{"locked", true}, {"unlock_counter", 2}});
    page(0).on_tap_enter();
    page(1).on_add_action();
    dynamic_cast<ActionTextUI &>(*page(1).lines[0]->action_ui).text->setText(QString(40, QLatin1Char('a')));
    ASSERT_TRUE(editor->btn_save->isEnabled());

    // The unlock dialog polls from this sleeper: the keyboard unlocks after two polls.
    Unlocker::poll_interval_ms = 1000000;
    clock::ScopedSleeper unlock_wait([](int ms) {
        if (ms == 50 && Unlocker::active())
            Unlocker::active()->poller();
    });
    editor->btn_save->click();
    Unlocker::poll_interval_ms = 200;

    const auto log = sim->exchanges();
    size_t last_poll = 0, first_write = log.size();
    for (size_t i = 0; i < log.size(); ++i) {
        const Bytes &r = log[i].request;
        if (r.size() > 1 && r[0] == CMD_VIA_NOLT_PREFIX && r[1] == CMD_NOLT_UNLOCK_POLL)
            last_poll = i;
        if (r[0] == CMD_VIA_MACRO_SET_BUFFER && first_write == log.size())
            first_write = i;
    }
    EXPECT_EQ(count_prefix(log, {CMD_VIA_NOLT_PREFIX, CMD_NOLT_UNLOCK_START}), 1u);
    EXPECT_LT(last_poll, first_write);
    // 3 + 40 + 16 terminators = 59 bytes: three chunks, each once, and the buffer's last byte.
    EXPECT_EQ(count_prefix(log, {CMD_VIA_MACRO_SET_BUFFER}), 4u);
    const Bytes expected = kb().macros_serialize(
        {page(0).actions(), page(1).actions(), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(kb().image().macro, expected);
    const Bytes fw = firmware_buffer();
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), fw.begin()));
    EXPECT_FALSE(editor->btn_save->isEnabled());
    EXPECT_EQ(title(0).toStdString(), "M0");
    EXPECT_EQ(title(1).toStdString(), "M1");
}

TEST_F(MacroEditorSim, RevertReadsTheKeyboardAgainAndDropsTheEdits)
{
    start({{"macro_buffer", "Hello"}});
    ASSERT_EQ(saved(0), R"([["text","Hello"]])");
    page(0).on_tap_enter();
    page(2).on_add_action();
    ASSERT_EQ(title(0).toStdString(), "M0*");
    editor->btn_revert->click();
    flush();
    EXPECT_EQ(saved(0), R"([["text","Hello"]])");
    EXPECT_EQ(saved(2), "[]");
    EXPECT_EQ(title(0).toStdString(), "M0");
    EXPECT_EQ(title(2).toStdString(), "M2");
    EXPECT_FALSE(editor->btn_save->isEnabled());
    EXPECT_EQ(sim->count_requests(0, {CMD_VIA_MACRO_GET_COUNT}), 1u);
    EXPECT_EQ(sim->count_requests(0, {CMD_VIA_MACRO_SET_BUFFER}), 0u);
}

TEST_F(MacroEditorSim, LinesMoveAndGoAndTheGridFollows)
{
    start();
    MacroTab &p = page(0);
    ASSERT_EQ(p.apply_text(R"([["text", "a"], ["tap", "KC_B"], ["text", "c"]])"), QString());
    ASSERT_EQ(p.lines.size(), 3u);
    MacroLine *first = p.lines[0];
    first->btn_up->click(); // already first: nothing
    EXPECT_EQ(saved(0), R"([["text","a"],["tap","KC_B"],["text","c"]])");
    first->btn_down->click();
    EXPECT_EQ(saved(0), R"([["tap","KC_B"],["text","a"],["text","c"]])");
    p.lines[2]->btn_down->click(); // already last: nothing
    EXPECT_EQ(saved(0), R"([["tap","KC_B"],["text","a"],["text","c"]])");

    p.lines[0]->btn_remove->click();
    flush();
    EXPECT_EQ(saved(0), R"([["text","a"],["text","c"]])");
    for (size_t k = 0; k < p.lines.size(); ++k) {
        int row = -1, col = -1, rs = 0, cs = 0;
        p.lines_layout->getItemPosition(p.lines_layout->indexOf(p.lines[k]->type), &row, &col, &rs, &cs);
        EXPECT_EQ(row, static_cast<int>(k));
        EXPECT_EQ(p.lines[k]->row(), static_cast<int>(k));
    }
    // Changing the type empties the line.
    p.lines[1]->type->setCurrentIndex(static_cast<int>(ActionType::Tap));
    EXPECT_EQ(saved(0), R"([["text","a"],["tap"]])");
    EXPECT_EQ(title(0).toStdString(), "M0*");
}

TEST_F(MacroEditorSim, SequenceKeysGrowWithPlusAndGoWithDelete)
{
    start();
    MacroTab &p = page(0);
    p.on_tap_enter();
    ActionSequenceUI *seq = &sequence_ui(p, 0);
    seq->btn_plus->click();
    flush();
    EXPECT_EQ(saved(0), R"([["tap","KC_ENTER","KC_TRNS"]])");
    ASSERT_EQ(seq->widgets.size(), 2u);
    seq->widgets[1]->set_keycode("KC_A");
    EXPECT_EQ(saved(0), R"([["tap","KC_ENTER","KC_A"]])");

    // Delete released over a key removes that key.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(seq->widgets[0], &release);
    flush();
    EXPECT_EQ(saved(0), R"([["tap","KC_A"]])");
    ASSERT_EQ(seq->widgets.size(), 1u);
    QKeyEvent release2(QEvent::KeyRelease, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(seq->widgets[0], &release2);
    flush();
    // An empty sequence encodes to nothing.
    EXPECT_EQ(saved(0), R"([["tap"]])");
    EXPECT_EQ(editor->lbl_memory->text().toStdString(), "Memory used by macros: 16/900");
    EXPECT_TRUE(kb().macro_serialize(p.actions()).empty());
}

TEST_F(MacroEditorSim, OlderGenerationsLoseDelaysAndTwoByteKeys)
{
    struct Case {
        int protocol;
        bool delay_offered;
        bool two_byte_keys;
    };
    for (const Case c : {Case{1, false, false}, Case{3, true, false}, Case{6, true, true}}) {
        SCOPED_TRACE(c.protocol);
        start({{"nolt_protocol", c.protocol}});
        MacroTab &p = page(0);
        p.on_tap_enter();
        EXPECT_EQ(p.lines[0]->type->count(), c.delay_offered ? 5 : 4);
        sequence_ui(p, 0).widgets[0]->set_keycode("LCTL(KC_A)");
        EXPECT_EQ(saved(0), c.two_byte_keys ? R"j([["tap","LCTL(KC_A)"]])j" : R"([["tap","KC_ENTER"]])");
        // Also after the line's type changed.
        p.lines[0]->type->setCurrentIndex(static_cast<int>(ActionType::Down));
        auto &down = sequence_ui(p, 0);
        down.btn_plus->click();
        down.widgets[0]->set_keycode("LCTL(KC_B)");
        EXPECT_EQ(saved(0), c.two_byte_keys ? R"j([["down","LCTL(KC_B)"]])j" : R"([["down","KC_TRNS"]])");
        delete editor;
        editor = nullptr;
        flush();
        device->close();
    }
}

TEST_F(MacroEditorSim, TextEditorInputThatCannotBeTakenLeavesThePageAsItWas)
{
    start();
    MacroTab &p = page(0);
    ASSERT_EQ(p.apply_text(R"([["text", "keep"], ["delay", 100]])"), QString());
    editor->btn_save->click();
    const std::string before = saved(0);
    const QString text_before = p.macro_text();
    EXPECT_EQ(text_before.toStdString(), R"([["text", "keep"], ["delay", 100]])");

    struct Case {
        const char *input;
        const char *mentions; // the message names the element or the fault
    };
    const std::string deep = std::string(300, '[') + std::string(300, ']');
    const Case cases[] = {
        {"[[\"text\", \"a\"]", "not valid JSON"},
        {"{\"text\": \"hello\"}", "list of actions"},
        {"[[\"tap\", \"KC_A\"], 5]", "Element 2"},
        {"[[], [\"tap\", \"KC_A\"]]", "Element 1"},
        {"[[5, \"KC_A\"]]", "action's name"},
        {"[[\"text\"]]", "value is missing"},
        {"[[\"delay\"]]", "value is missing"},
        {"[[\"delay\", \"soon\"]]", "Element 1"},
        {"[[\"tap\", \"KC_A\", 4]]", "keycode name"},
        {"[[\"tap\", \"KC_A\"], [\"tap\", \"KC_NO\"]]", "Element 2: KC_NO"},
        {"[[\"tap\", \"NOT_A_KEY\"]]", "NOT_A_KEY"},
        {"[[\"delay\", 65025]]", "65024"},
        {"[[\"delay\", -1]]", "negative"},
        {"[[\"text\", \"a\\u0000b\"]]", "code 0"},
        {deep.c_str(), "not valid JSON"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.input);
        const QString error = p.apply_text(QString::fromUtf8(c.input));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.mentions))) << error.toStdString();
        EXPECT_EQ(saved(0), before);
        EXPECT_EQ(p.macro_text(), text_before);
        EXPECT_EQ(title(0).toStdString(), "M0");
    }
    EXPECT_EQ(sim->count_requests(0, {CMD_VIA_MACRO_SET_BUFFER}), 2u);

    // Unknown actions are left out; short texts empty the page.
    EXPECT_EQ(p.apply_text(R"([["wait", 5], ["tap", "KC_A"]])"), QString());
    EXPECT_EQ(saved(0), R"([["tap","KC_A"]])");
    for (const char *empty : {"", "[ ]", "  [] "}) {
        p.on_tap_enter();
        EXPECT_EQ(p.apply_text(QString::fromUtf8(empty)), QString());
        EXPECT_EQ(saved(0), "[]");
    }
}

TEST_F(MacroEditorSim, DelaysAreRefusedWhereTheKeyboardCannotWait)
{
    start({{"nolt_protocol", 1}});
    page(0).on_tap_enter();
    const QString error = page(0).apply_text(R"([["text", "a"], ["delay", 10]])");
    EXPECT_TRUE(error.contains(QStringLiteral("Element 2"))) << error.toStdString();
    EXPECT_EQ(saved(0), R"([["tap","KC_ENTER"]])");
}

TEST_F(MacroEditorSim, TheDialogSaysWhatIsWrongAndStaysOpen)
{
    start();
    page(0).on_tap_enter();
    bool seen_error = false;
    QTimer::singleShot(0, [&] {
        auto *dialog = qobject_cast<TextboxWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->getText().toStdString(), R"([["tap", "KC_ENTER"]])");
        EXPECT_TRUE(dialog->editor->textCursor().hasSelection());
        EXPECT_EQ(dialog->name_filter().toStdString(), "Nolt macro (*.nlm)");
        dialog->editor->setPlainText(QStringLiteral(R"([["tap", "KC_A"], "oops"])"));
        dialog->btn_apply->click();
        EXPECT_TRUE(dialog->isVisible());
        seen_error =
            dialog->lbl_error->isVisibleTo(dialog) && dialog->lbl_error->text().contains("Element 2");
        dialog->editor->setPlainText(QStringLiteral(R"([["tap", "KC_A"], ["text", "ok"]])"));
        dialog->btn_apply->click();
    });
    page(0).on_text_window();
    EXPECT_TRUE(seen_error);
    EXPECT_EQ(saved(0), R"([["tap","KC_A"],["text","ok"]])");

    // Cancel changes nothing.
    QTimer::singleShot(0, [] {
        auto *dialog = qobject_cast<TextboxWindow *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->editor->setPlainText(QStringLiteral("[]"));
        dialog->btn_cancel->click();
    });
    page(0).on_text_window();
    EXPECT_EQ(saved(0), R"([["tap","KC_A"],["text","ok"]])");
}

TEST_F(MacroEditorSim, AKeyThatCannotBeEncodedBlocksSaveAndSaysWhy)
{
    start();
    page(0).on_tap_enter();
    // An Any-dialog keycode above what a macro record can carry.
    sequence_ui(page(0), 0).widgets[0]->set_keycode("0xff01");
    EXPECT_FALSE(editor->btn_save->isEnabled());
    EXPECT_TRUE(editor->lbl_memory->text().contains(QStringLiteral("0xff01")))
        << editor->lbl_memory->text().toStdString();
    EXPECT_EQ(title(0).toStdString(), "M0*");
}

TEST_F(MacroEditorSim, PagesAreKeptForTheNextKeyboardAndOnlyItsCountShows)
{
    start({{"macro_buffer", "abc"}});
    MacroTab *first = editor->macro_tabs[0];
    // A keyboard with fewer macros: fewer pages shown, the same page objects.
    device->keyboard->macro_count = 4;
    editor->rebuild(device);
    EXPECT_EQ(editor->tabs->count(), 4);
    EXPECT_EQ(editor->macro_tabs[0].data(), first);
    EXPECT_EQ(editor->macro_tabs.size(), 16u);
    editor->rebuild(nullptr);
    EXPECT_FALSE(editor->valid());
}

// Qt's line edit stops at 32767 characters by default: a longer text would be
// cut at its first edit.
TEST_F(MacroEditorSim, ATextLongerThan32767CharactersKeepsEveryCharacter)
{
    start({{"macro_buffer_size", 40000}, {"macro_buffer", std::string(33000, 'x')}});
    auto &text = dynamic_cast<ActionTextUI &>(*page(0).lines.at(0)->action_ui);
    EXPECT_EQ(text.text->text().size(), 33000);
    text.text->end(false);
    QTest::keyClick(text.text, Qt::Key_Backspace);
    EXPECT_EQ(text.text->text().size(), 32999);
    ASSERT_TRUE(editor->btn_save->isEnabled());
    editor->btn_save->click();
    const Bytes fw = firmware_buffer();
    EXPECT_EQ(std::string(fw.begin(), fw.begin() + 33000), std::string(32999, 'x') + std::string(1, '\0'));
}

// Input beyond what one macro can hold is refused with the figure, and no line
// is built for it: 100 bytes less 16 terminators leave 84.
TEST_F(MacroEditorSim, TextEditorInputBeyondTheMacroMemoryIsRefusedWithTheFigure)
{
    start({{"macro_buffer_size", 100}});
    page(0).on_tap_enter();
    auto repeated = [](const char *element, int n) {
        QString out = QStringLiteral("[");
        for (int i = 0; i < n; ++i)
            out += (i ? QStringLiteral(", ") : QString()) + QString::fromUtf8(element);
        return out + QStringLiteral("]");
    };
    struct Case {
        QString text;
        bool taken;
        size_t lines;
    };
    const Case cases[] = {
        {repeated(R"(["tap", "KC_A"])", 20000), false, 1},
        {repeated(R"(["text", ""])", 85), false, 1},
        {repeated(R"(["tap", "KC_A"])", 28), true, 28},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(40).toStdString());
        const QString error = page(0).apply_text(c.text);
        EXPECT_EQ(error.isEmpty(), c.taken) << error.toStdString();
        if (!c.taken) {
            EXPECT_TRUE(error.contains(QStringLiteral("more than 84 bytes"))) << error.toStdString();
        }
        EXPECT_EQ(page(0).lines.size(), c.lines);
    }
}

// Bytes the editor cannot show exactly (text that is not UTF-8, a record code
// it does not know, a record cut short) load unchanged and go back byte for
// byte when another macro is saved; the pages say so.
TEST_F(MacroEditorSim, MacrosNobodyEditedAreWrittenBackByteForByte)
{
    const std::vector<int> hostile = {0xC3, 0x28, 0,    0x61, 0x01, 0x09, 0x62, 0,
                                      0x01, 0x01, 0x04, 0x01, 0x04, 0x05, 0};
    start({{"macro_buffer", hostile}});
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(title(i).toStdString(), "M" + std::to_string(i));
    EXPECT_FALSE(editor->btn_save->isEnabled());
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(page(i).lbl_inexact->isVisibleTo(&page(i)), i < 3) << i;

    page(3).on_tap_enter();
    EXPECT_EQ(title(0).toStdString(), "M0");
    EXPECT_EQ(title(3).toStdString(), "M3*");
    editor->btn_save->click();
    Bytes expected(hostile.begin(), hostile.end());
    for (uint8_t b : {0x01, 0x01, 0x28, 0x00})
        expected.push_back(b);
    expected.resize(expected.size() + 12, 0);
    EXPECT_EQ(kb().image().macro, expected);
    const Bytes fw = firmware_buffer();
    EXPECT_EQ(Bytes(fw.begin(), fw.begin() + static_cast<long>(expected.size())), expected);
    EXPECT_TRUE(page(0).lbl_inexact->isVisibleTo(&page(0)));
    EXPECT_FALSE(editor->btn_save->isEnabled());

    // An edit replaces the macro with what its page shows.
    page(1).on_tap_enter();
    EXPECT_EQ(title(1).toStdString(), "M1*");
    EXPECT_FALSE(page(1).lbl_inexact->isVisibleTo(&page(1)));
    EXPECT_TRUE(editor->btn_save->isEnabled());
}

// Refusals come from the translation table, the macro and the action included.
TEST_F(MacroEditorSim, RefusalsReadInTheUsersLanguage)
{
    set_language("zh");
    start();
    EXPECT_EQ(page(0).apply_text(R"([["text", "a"], ["delay", 65025]])").toStdString(),
              "第 2 项：65025 毫秒的延时超过了宏最多能等待的 65024 毫秒");
    page(0).on_tap_enter();
    sequence_ui(page(0), 0).widgets[0]->set_keycode("0xff01");
    EXPECT_EQ(editor->lbl_memory->text().toStdString(),
              "无法保存：宏 M0，第 1 个动作（tap）：键码 0xff01（0xFF01）无法写入宏");
}

// Below generation 5 a modifier combination is played as presses around the
// key; anything else above one byte is refused, naming macro and action.
TEST_F(MacroEditorSim, OlderFirmwareGetsModifierCombinationsAsPresses)
{
    start({{"nolt_protocol", 3}});
    const QString error = page(0).apply_text(R"j([["text", "a"], ["tap", "MO(1)"]])j");
    EXPECT_TRUE(error.contains(QStringLiteral("Element 2"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("MO(1) is neither"))) << error.toStdString();
    ASSERT_EQ(page(0).apply_text(R"j([["tap", "LCTL(KC_A)"]])j"), QString());
    editor->btn_save->click();
    const Bytes fw = firmware_buffer();
    EXPECT_EQ(Bytes(fw.begin(), fw.begin() + 10),
              Bytes({0x01, 0x02, 0xE0, 0x01, 0x01, 0x04, 0x01, 0x03, 0xE0, 0x00}));
}

// Firmware without the Nolt extension types ASCII only: the editor says which
// character it cannot type as the user types it, and the text editor refuses it.
TEST_F(MacroEditorSim, NonAsciiTextIsRefusedWithoutTheNoltExtension)
{
    start();
    kb().nolt_protocol = -1;
    editor->rebuild(device);
    page(0).on_add_action();
    dynamic_cast<ActionTextUI &>(*page(0).lines[0]->action_ui).text->setText(QStringLiteral("café"));
    EXPECT_FALSE(editor->btn_save->isEnabled());
    EXPECT_EQ(
        editor->lbl_memory->text().toStdString(),
        "Cannot save: macro M0, action 1 (text): \"é\" (U+00E9) is not an ASCII character: this keyboard "
        "can only type ASCII text");
    const QString error = page(1).apply_text(R"([["text", "你好"]])");
    EXPECT_TRUE(error.contains(QStringLiteral("U+4F60"))) << error.toStdString();
    EXPECT_TRUE(page(1).lines.empty());
}
