// The File menu's layout commands over simulated keyboards: what reaches the
// keyboard (the simulator's exchange log), the different-keyboard question,
// the report after a restore, and the warnings when a file is refused or
// cannot be written.
#include "gui/editor/keymap_editor.h"
#include "gui/menus/window_fixture.h"
#include "gui/prompts.h"
#include "gui/unlocker.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

using namespace nolt;
using namespace nolt::test;

namespace
{

std::string read_file(const QString &path)
{
    std::ifstream in(path.toStdString(), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_file(const QString &path, const std::string &text)
{
    std::ofstream(path.toStdString(), std::ios::binary) << text;
}

// The 40% board of the gallery: another keyboard, another UID.
Json demo40()
{
    return {{"type", "keyboard"},
            {"definition", "../defs/demo40.json"},
            {"product_string", "Demo 40"},
            {"uid", "0x1122334455667788"},
            {"layers", 4},
            {"locked", false}};
}

class LayoutFileCommands : public WindowFixture
{
  public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        nolt::prompts().ask = [this](const QString &text) {
            questions << text;
            return answer;
        };
    }
    void TearDown() override
    {
        nolt::prompts().ask = nullptr;
        WindowFixture::TearDown();
    }

    // The commands that change a keyboard, sent to device `index` since the log was cleared.
    size_t writes(size_t index)
    {
        size_t n = 0;
        for (const auto &[name, count] : sim->command_counts(index)) {
            // "SETTINGS" names the settings commands; only their _SET writes.
            const bool settings = name.find("SETTINGS") != std::string::npos;
            const bool write = settings ? name.find("SETTINGS_SET") != std::string::npos
                                        : name.find("SET") != std::string::npos;
            n += write ? count : 0;
        }
        return n;
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    QString message() const { return window->message_box ? window->message_box->text() : QString(); }
    Keyboard &keyboard() const { return *window->keymap_editor->keyboard; }

    QTemporaryDir dir;
    QStringList questions;
    bool answer = false;
};

TEST_F(LayoutFileCommands, SaveThenLoadOntoTheSameKeyboardWritesOnlyItsSettings)
{
    // Firmware settings are always sent again; nothing else differs.
    start({sixty_knob()});
    EXPECT_TRUE(window->layout_save_act->isEnabled());
    window->save_layout_file(file("sixty.nlt"));
    EXPECT_EQ(read_file(file("sixty.nlt")), keyboard().save_layout());
    const size_t settings = keyboard().image().settings.size();
    ASSERT_GT(settings, 0u);

    sim->clear_exchanges();
    window->load_layout_file(file("sixty.nlt"));
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(writes(0), settings);
    EXPECT_EQ(message(), QString::fromUtf8("已写入固件设置：%1").arg(settings));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(LayoutFileCommands, KeyboardWithoutSettingsSaysNothingWasWritten)
{
    Json older = demo40();
    older["nolt_protocol"] = 3; // settings came with generation 4
    start({older});
    ASSERT_NE(window->keymap_editor->keyboard, nullptr);
    ASSERT_TRUE(keyboard().image().settings.empty());
    window->save_layout_file(file("demo.nlt"));
    sim->clear_exchanges();
    window->load_layout_file(file("demo.nlt"));
    EXPECT_EQ(writes(0), 0u);
    EXPECT_EQ(message(), "键盘中已是此布局，未写入任何内容。");
}

TEST_F(LayoutFileCommands, AnotherKeyboardsFileAsksFirstAndNoChangesNothing)
{
    start({sixty_knob(), demo40()});
    window->save_layout_file(file("sixty.nlt"));
    window->combobox_devices->setCurrentIndex(1);
    ASSERT_EQ(window->keymap_editor->keyboard->keyboard_id, 0x1122334455667788u);
    const std::string before = keyboard().save_layout();

    sim->clear_exchanges();
    window->load_layout_file(file("sixty.nlt"));
    ASSERT_EQ(questions, QStringList{"已保存的键位映射属于另一把键盘，确定要继续吗？"});
    EXPECT_EQ(writes(1), 0u);
    EXPECT_EQ(keyboard().save_layout(), before);
    EXPECT_TRUE(message().isEmpty());

    // Yes: written, the editors rebuilt from the keyboard, and a report.
    answer = true;
    window->load_layout_file(file("sixty.nlt"));
    EXPECT_GT(writes(1), 0u);
    const QString report = message();
    EXPECT_TRUE(report.startsWith("已写入按键：")) << report.toStdString();
    EXPECT_TRUE(report.contains("已跳过按键：")) << report.toStdString();
    EXPECT_TRUE(report.contains("本键盘没有这些位置")) << report.toStdString();
    const Json saved = Json::parse(read_file(file("sixty.nlt")));
    EXPECT_EQ(keyboard().image().layout.at({0, 0, 0}), saved["layout"][0][0][0].get<std::string>());
}

TEST_F(LayoutFileCommands, RefusedFileShowsWhyAndSendsNothing)
{
    start({sixty_knob()});
    Json doc = Json::parse(keyboard().save_layout());
    doc["layout"][0][0][0] = "KC_ENTER";
    doc["layout"][1][2][3] = 7;
    write_file(file("bad.nlt"), doc.dump());
    write_file(file("text.nlt"), "not a layout");

    sim->clear_exchanges();
    window->load_layout_file(file("bad.nlt"));
    window->load_layout_file(file("text.nlt"));
    window->load_layout_file(file("missing.nlt"));
    window->load_layout_file(QStringLiteral("/dev/zero")); // would be read without end
    window->load_layout_file(dir.path());
    ASSERT_EQ(mkfifo(QFile::encodeName(file("pipe.nlt")).constData(), 0600), 0);
    window->load_layout_file(file("pipe.nlt")); // opening it would wait for a writer
    EXPECT_EQ(writes(0), 0u);
    EXPECT_TRUE(questions.isEmpty()) << "a refused file asks nothing";
    ASSERT_EQ(warnings.size(), 6);
    // Every reason in the window's language; only the paths and values stay as they are.
    EXPECT_EQ(warnings[3], "未恢复布局文件：\n/dev/zero 不是普通文件");
    EXPECT_EQ(warnings[4], "未恢复布局文件：\n" + dir.path() + " 是文件夹，不是文件");
    EXPECT_EQ(warnings[5], "未恢复布局文件：\n" + file("pipe.nlt") + " 不是普通文件");
    EXPECT_EQ(warnings[0], "未恢复布局文件：\nlayout[1][2][3] 必须是键码或 -1，实际为 7");
    EXPECT_TRUE(warnings[1].startsWith("未恢复布局文件：\n键位文件不是 UTF-8 编码的 JSON："))
        << warnings[1].toStdString();
    EXPECT_EQ(warnings[2], "未恢复布局文件：\n" + file("missing.nlt") + " 无法读取");
}

TEST_F(LayoutFileCommands, RestoreThatFailsPartWaySaysWhereItStopped)
{
    start({sixty_knob()});
    Json doc = Json::parse(keyboard().save_layout());
    doc["layout"][0][0][0] = "KC_ENTER";
    doc["layout"][0][0][1] = "KC_ENTER";
    doc["layout"][0][0][2] = "KC_ENTER";
    write_file(file("three.nlt"), doc.dump());
    sim->set_faults(0, {0, 0, 0, 2});
    window->load_layout_file(file("three.nlt"));
    // First the restore's own message; the keyboard then left the bus, which
    // reading it again for the editors reports in a second one.
    ASSERT_GE(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith("恢复在键位映射时中止：")) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].endsWith("此前已写入：\n已写入按键：1")) << warnings[0].toStdString();
}

TEST_F(LayoutFileCommands, WhatTheKeyboardDidNotTakeIsReported)
{
    Json locked = demo40();
    locked["locked"] = true;
    start({locked});
    Json doc = Json::parse(keyboard().save_layout());
    doc["layout"][0][0][0] = "QK_BOOT";
    doc["layout"][0][0][1] = "KC_ENTER";
    write_file(file("boot.nlt"), doc.dump());
    nolt::prompts().unlock = [](Keyboard &) { return true; }; // the keyboard stays locked all the same
    window->load_layout_file(file("boot.nlt"));
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].startsWith(QString::fromUtf8("键盘未接受完整的布局文件。\n\n已写入按键：1\n")))
        << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QString::fromUtf8("\n\n未写入按键：1 项，键盘中保存的是其他内容")))
        << warnings[0].toStdString();
    EXPECT_NE(keyboard().image().layout.at({0, 0, 0}), "QK_BOOT") << "the image is what the keyboard holds";
    EXPECT_TRUE(message().isEmpty());
}

TEST_F(LayoutFileCommands, FailedSaveKeepsTheOldFile)
{
    start({sixty_knob()});
    write_file(file("old.nlt"), "the old layout");
    QDir(dir.path()).mkdir("folder.nlt");
    QDir(dir.path()).mkdir("folder.nlt/inside");
    window->save_layout_file(file("folder.nlt"));
    window->save_layout_file(file("old.nlt/x.nlt"));
    ASSERT_EQ(warnings.size(), 2);
    EXPECT_TRUE(warnings[0].startsWith("未保存布局：\n无法保存 ")) << warnings[0].toStdString();
    EXPECT_EQ(read_file(file("old.nlt")), "the old layout");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"folder.nlt", "old.nlt"}));
}

TEST_F(LayoutFileCommands, CommandsNeedAKeyboard)
{
    start({bootloader()});
    EXPECT_FALSE(window->layout_load_act->isEnabled());
    EXPECT_FALSE(window->layout_save_act->isEnabled());
    window->save_layout_file(file("none.nlt"));
    EXPECT_FALSE(QFile::exists(file("none.nlt")));
    EXPECT_TRUE(warnings.isEmpty());
}

} // namespace
