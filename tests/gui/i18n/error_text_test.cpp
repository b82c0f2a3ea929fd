// Errors as the window shows them: every kind has its Chinese text, values are
// filled in after the lookup, a cause is translated inside the error it caused,
// and the English text (the log's and nolt-cli's) stays as it was.
#include "core/error.h"
#include "core/file_read.h"
#include "core/protocol/layout_file.h"
#include "gui/error_text.h"
#include "gui/i18n.h"
#include "gui/i18n_dict.h"
#include "gui/temp_settings.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace nolt;

namespace
{

const auto *const g_env = ::testing::AddGlobalTestEnvironment(new TempSettingsEnvironment);

class ErrorText : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        clear_settings();
        set_language("zh");
    }
    void TearDown() override { clear_settings(); }
};

TEST_F(ErrorText, EveryKindHasAChineseText)
{
    const auto dict = i18n_dict();
    for (int k = 0; k < static_cast<int>(ErrorKind::Count_); ++k) {
        const QString en = QString::fromUtf8(error_template(static_cast<ErrorKind>(k)));
        SCOPED_TRACE(en.toStdString());
        EXPECT_FALSE(en.isEmpty()) << "kind " << k << " has no text";
        EXPECT_TRUE(dict.contains(en)) << "kind " << k << " has no Chinese entry";
    }
}

TEST_F(ErrorText, ShownInTheChosenLanguageWithTheirValues)
{
    // A macro in a layout file: the file's error, caused by the macro's, caused by the action's.
    const Error action(ErrorKind::MacroElementText, {"[\"text\"]", "nothing"});
    const Error macro(ErrorKind::MacroAction, texts(2, 1), action);
    const LayoutFileError file(ErrorKind::LayoutFileMember, {"macro"}, macro);
    const std::runtime_error plain("bad thing");
    struct Case {
        const char *what;
        const std::exception &error;
        const char *zh;
        const char *en;
    };
    const Case cases[] = {
        {"no values", Error(ErrorKind::Communication), "与设备通信失败", "failed to communicate with the device"},
        {"values in their places", Error(ErrorKind::FileTooLarge, texts(20, 10)),
         "有 20 字节，超过此处文件允许的 10 字节", "is 20 bytes, more than the 10 a file here may hold"},
        {"a cause within a cause", file, "\"macro\"：宏 M2，第 1 个动作：无法恢复 [\"text\"]：第 1 项必须是文本，实际为 nothing",
         "\"macro\": macro M2, action 1: cannot restore [\"text\"]: element 1 must be a text, got nothing"},
        {"a cause before other values",
         Error(ErrorKind::FlashRestoreFailedKept, {}, Error(ErrorKind::Communication), {"/b.nlt"}),
         "错误：无法恢复保存的键位（与设备通信失败）。固件已写入，保存的键位保留在 /b.nlt。",
         "Error: The saved layout could not be restored (failed to communicate with the device). The firmware "
         "is written and the saved layout is kept in /b.nlt."},
        {"a cause without a kind", Error(ErrorKind::LayoutFileRefused, {}, plain), "键位文件被拒绝：bad thing",
         "the layout file is refused: bad thing"},
        {"an error without a kind", plain, "意外错误：bad thing", "unexpected error: bad thing"},
        {"a file that cannot be read", FileReadError(FileReadError::Reason::Folder, ErrorKind::FileFolder),
         "是文件夹，不是文件", "is a folder, not a file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        set_language("zh");
        EXPECT_EQ(error_text(c.error), QString::fromUtf8(c.zh));
        set_language("en");
        EXPECT_EQ(error_text(c.error), QString::fromUtf8(c.en));
        if (dynamic_cast<const Error *>(&c.error)) {
            EXPECT_STREQ(c.error.what(), c.en) << "the English text is what() itself";
        }
    }
}

TEST_F(ErrorText, TheCauseAloneOfARestoreThatStopped)
{
    RestoreReport report;
    report.stopped_at = "combos";
    const LayoutRestoreError stopped(Error(ErrorKind::Communication), report);
    EXPECT_EQ(cause_text(stopped), QString::fromUtf8("与设备通信失败"));
    EXPECT_EQ(stopped.cause_text, "failed to communicate with the device");
    EXPECT_STREQ(stopped.what(), "the restore stopped at the combos: failed to communicate with the device");
    const LayoutRestoreError plain(std::runtime_error("gone"), report);
    EXPECT_EQ(cause_text(plain), QStringLiteral("gone"));
}

} // namespace
