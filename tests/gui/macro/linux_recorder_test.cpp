// The Linux recorder's parent side with a stand-in child in place of pkexec,
// the command it builds, and the recorder mode's key names and failures.
#include "core/keycodes/keycode.h"
#include "gui/i18n.h"
#include "gui/macro/linux_recorder.h"
#include "gui/macro/linux_recorder_mode.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <linux/input.h>
#include <unistd.h>

#include <cstdio>
#include <string>

using namespace nolt;

namespace
{

// Writes an executable shell script.
QString write_script(const QTemporaryDir &dir, const QString &name, const QByteArray &body)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

std::vector<std::string> reprs(const QSignalSpy &spy)
{
    std::vector<std::string> out;
    for (const auto &args : spy)
        out.push_back(args.at(0).value<BasicKeyPtr>()->repr());
    return out;
}

class LinuxRecorderTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        set_language("en");
        reset_keycodes();
    }
    void TearDown() override
    {
        reset_keycodes();
        set_language("zh");
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(LinuxRecorderTest, TheCommandIsTheResolvedOwnExecutableOrAGoodAppImage)
{
    const QString exe = write_script(dir, "nolt", "exit 0\n");
    ASSERT_TRUE(QFile::link(exe, dir.filePath("nolt-link")));
    const QString image = write_script(dir, "Nolt.AppImage", "exit 0\n");
    QDir(dir.path()).mkdir("folder");
    const QString canonical_exe = QFileInfo(exe).canonicalFilePath();
    const QString canonical_image = QFileInfo(image).canonicalFilePath();
    struct Case {
        const char *name;
        QString own;
        QByteArray appimage;
        QString want_program; // empty: no command
        bool warns;
    };
    const Case cases[] = {
        {"own executable", exe, {}, canonical_exe, false},
        {"a link resolves", dir.filePath("nolt-link"), {}, canonical_exe, false},
        {"relative own path", "nolt", {}, {}, false},
        {"missing own path", dir.filePath("gone"), {}, {}, false},
        {"good AppImage", exe, image.toLocal8Bit(), canonical_image, false},
        {"relative AppImage", exe, "Nolt.AppImage", canonical_exe, true},
        {"missing AppImage", exe, dir.filePath("none.AppImage").toLocal8Bit(), canonical_exe, true},
        {"AppImage is a folder", exe, dir.filePath("folder").toLocal8Bit(), canonical_exe, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString warning, error;
        const QStringList cmd = LinuxRecorder::recorder_command(c.own, c.appimage, &warning, &error);
        if (c.want_program.isEmpty()) {
            EXPECT_TRUE(cmd.isEmpty());
            EXPECT_FALSE(error.isEmpty());
        } else {
            EXPECT_EQ(cmd, (QStringList{c.want_program, "--linux-recorder"}));
            EXPECT_TRUE(QFileInfo(cmd[0]).isAbsolute());
        }
        EXPECT_EQ(!warning.isEmpty(), c.warns) << warning.toStdString();
    }
}

TEST_F(LinuxRecorderTest, OnlyDownAndUpLinesCount)
{
    struct Case {
        const char *line;
        bool ok, down;
        const char *name;
    };
    const Case cases[] = {
        {"down:a", true, true, "a"},
        {"up:left shift", true, false, "left shift"},
        {"  down:page up \r", true, true, "page up"},
        {"down::", true, true, ":"},
        {"down:", false, false, ""},
        {":a", false, false, ""},
        {"press:a", false, false, ""},
        {"DOWN:a", false, false, ""},
        {"a", false, false, ""},
        {"", false, false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        bool down = false;
        std::string name;
        EXPECT_EQ(LinuxRecorder::parse_line(c.line, &down, &name), c.ok);
        if (c.ok) {
            EXPECT_EQ(down, c.down);
            EXPECT_EQ(name, c.name);
        }
    }
}

TEST_F(LinuxRecorderTest, AStandInChildIsReadLineByLineAndEndedWithQ)
{
    const QString args_file = dir.filePath("args");
    const QString child = write_script(
        dir, "fake-pkexec",
        "for a in \"$@\"; do echo \"$a\" >> '" + args_file.toUtf8() +
            "'; done\n"
            "printf 'down:h\\nup:h\\ngarbage\\nsideways:a\\ndown:\\n down:i \\nup:i\\ndown:no such key\\n'\n"
            "printf 'up:'\n" // an unfinished line is kept for later
            "printf 'x\\n'\n"
            "c=$(dd bs=1 count=1 2>/dev/null)\n"
            "echo \"got:$c\" >> '" +
            args_file.toUtf8() + "'\n");
    LinuxRecorder recorder;
    recorder.launcher = child;
    QSignalSpy keys(&recorder, &Recorder::keystroke);
    QSignalSpy stopped(&recorder, &Recorder::stopped);
    QSignalSpy failed(&recorder, &Recorder::failed);
    recorder.start();
    ASSERT_NE(recorder.process, nullptr);
    for (int i = 0; i < 100 && keys.count() < 5; ++i)
        keys.wait(100);
    recorder.stop();
    EXPECT_EQ(reprs(keys),
              (std::vector<std::string>{"Down(KC_H)", "Up(KC_H)", "Down(KC_I)", "Up(KC_I)", "Up(KC_X)"}));
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_FALSE(recorder.isVisible());
    EXPECT_EQ(recorder.process, nullptr);

    QFile f(args_file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString own = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    EXPECT_EQ(QString::fromUtf8(f.readAll()), own + "\n--linux-recorder\ngot:q\n");
}

// While pkexec still asks for the password, the child reads no "q" and prints
// nothing: a stop ends it at once instead of waiting for it.
TEST_F(LinuxRecorderTest, StoppingBehindThePasswordPromptEndsAtOnce)
{
    const QString prompt = write_script(dir, "prompting-pkexec", "exec sleep 600\n");
    LinuxRecorder recorder;
    recorder.launcher = prompt;
    recorder.stop_timeout_ms = 20000;
    QSignalSpy stopped(&recorder, &Recorder::stopped);
    QSignalSpy failed(&recorder, &Recorder::failed);
    recorder.start();
    ASSERT_NE(recorder.process, nullptr);
    ASSERT_TRUE(recorder.process->waitForStarted(5000));
    QSignalSpy gone(recorder.process, &QObject::destroyed);
    QElapsedTimer timer;
    timer.start();
    recorder.stop();
    // Far below the 20 s a wait for the child would take.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(failed.count(), 0);
    EXPECT_FALSE(recorder.is_recording());
    EXPECT_EQ(recorder.process, nullptr);
    // The child was ended: its process object goes once it has finished.
    EXPECT_TRUE(gone.count() == 1 || gone.wait(5000));
}

TEST_F(LinuxRecorderTest, AChildThatCannotRunEndsTheRecordingWithAReason)
{
    const QString cancelled = write_script(dir, "cancelled", "exit 126\n");
    const QString refused = write_script(dir, "refused", "echo 'Not authorized' >&2; exit 127\n");
    struct Case {
        const char *name;
        QString launcher;
        const char *mentions;
    };
    const Case cases[] = {
        {"pkexec missing", dir.filePath("no-pkexec"), "could not be started"},
        {"no pkexec at all", QString(), "pkexec was not found"},
        {"authentication dismissed", cancelled, "cancelled"},
        {"authentication refused", refused, "Not authorized"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LinuxRecorder recorder;
        recorder.launcher = c.launcher;
        QSignalSpy stopped(&recorder, &Recorder::stopped);
        QSignalSpy failed(&recorder, &Recorder::failed);
        recorder.start();
        for (int i = 0; i < 100 && stopped.count() == 0; ++i)
            stopped.wait(100);
        ASSERT_EQ(stopped.count(), 1);
        ASSERT_EQ(failed.count(), 1);
        const QString message = failed.at(0).at(0).toString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.mentions))) << message.toStdString();
        EXPECT_FALSE(recorder.is_recording());
        EXPECT_FALSE(recorder.isVisible());
        // Stopping afterwards does nothing more.
        recorder.stop();
        EXPECT_EQ(stopped.count(), 1);
    }
}

TEST(LinuxRecorderMode, KeyCodesBecomeRecorderAliases)
{
    reset_keycodes();
    struct Case {
        unsigned code;
        const char *name; // none: not reported
    };
    const Case cases[] = {
        {KEY_A, "a"},
        {KEY_Z, "z"},
        {KEY_0, "0"},
        {KEY_1, "1"},
        {KEY_ENTER, "enter"},
        {KEY_LEFTSHIFT, "left shift"},
        {KEY_RIGHTSHIFT, "right shift"},
        {KEY_LEFTALT, "alt"},
        {KEY_LEFTMETA, "left windows"},
        {KEY_BACKSLASH, "\\"},
        {KEY_APOSTROPHE, "'"},
        {KEY_GRAVE, "`"},
        {KEY_PAGEDOWN, "page down"},
        {KEY_F12, "f12"},
        {KEY_COMPOSE, "menu"},
        {KEY_RIGHTALT, nullptr},
        {KEY_SYSRQ, nullptr},
        {KEY_KP1, nullptr},
        {BTN_LEFT, nullptr},
        {KEY_MAX + 1, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const char *name = linux_key_name(c.code);
        if (c.name)
            EXPECT_STREQ(name, c.name);
        else
            EXPECT_EQ(name, nullptr);
    }
    // Every name the mode prints is one the parent knows.
    for (unsigned code = 0; code <= KEY_MAX; ++code) {
        if (const char *name = linux_key_name(code)) {
            EXPECT_TRUE(Keycode::find_by_recorder_alias(name)) << code << " " << name;
        }
    }
    reset_keycodes();
}

TEST(LinuxRecorderMode, OnlyItsOwnArgumentSelectsIt)
{
    char prog[] = "nolt", mode[] = "--linux-recorder", other[] = "--other";
    char *alone[] = {prog, mode};
    char *extra[] = {prog, mode, other};
    char *none[] = {prog};
    char *wrong[] = {prog, other};
    EXPECT_TRUE(is_linux_recorder_mode(2, alone));
    EXPECT_FALSE(is_linux_recorder_mode(3, extra));
    EXPECT_FALSE(is_linux_recorder_mode(1, none));
    EXPECT_FALSE(is_linux_recorder_mode(2, wrong));
}

TEST(LinuxRecorderMode, NoReadableKeyboardIsAClearError)
{
    QTemporaryDir dir;
    QFile plain(dir.filePath("event0")); // not a device node: never opened
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    QDir(dir.path()).mkdir("empty");
    struct Case {
        std::string folder;
        const char *mentions;
    };
    const Case cases[] = {
        {dir.filePath("missing").toStdString(), "No such file or directory"},
        {dir.filePath("event0").toStdString(), "Not a directory"},
        {dir.filePath("empty").toStdString(), "no keyboard can be read"},
        {dir.path().toStdString(), "no keyboard can be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.folder);
        std::FILE *out = std::tmpfile();
        std::FILE *err = std::tmpfile();
        EXPECT_EQ(run_linux_recorder_mode(c.folder, -1, out, err), 2);
        std::rewind(err);
        char buf[512] = {};
        const size_t n = std::fread(buf, 1, sizeof buf - 1, err);
        const std::string message(buf, n);
        EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        EXPECT_NE(message.find(c.folder), std::string::npos) << message;
        std::rewind(out);
        EXPECT_EQ(std::fgetc(out), EOF); // nothing on the output
        std::fclose(out);
        std::fclose(err);
    }
    if (geteuid() != 0) {
        QDir(dir.path()).mkdir("closed");
        QFile::setPermissions(dir.filePath("closed"), QFile::Permissions());
        std::FILE *err = std::tmpfile();
        EXPECT_EQ(run_linux_recorder_mode(dir.filePath("closed").toStdString(), -1, stdout, err), 2);
        std::fclose(err);
        QFile::setPermissions(dir.filePath("closed"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}
