// The one reader of files from outside: regular files only, at most so many
// bytes, and nothing else ever waited on or read without end.
#include "core/file_read.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace nolt;
namespace fs = std::filesystem;

namespace
{

TEST(ReadRegularFile, ReadsRegularFilesAndRefusesEverythingElse)
{
    char tmpl[] = "/tmp/nolt-file-read-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::ofstream(dir / "ten") << "0123456789";
    std::ofstream(dir / "empty");
    fs::create_directory(dir / "folder");
    ASSERT_EQ(mkfifo((dir / "pipe").c_str(), 0600), 0);
    fs::create_symlink("ten", dir / "link");
    fs::create_symlink("pipe", dir / "link-to-pipe");

    using Reason = FileReadError::Reason;
    struct Case {
        std::string path;
        size_t max;
        std::optional<std::string> content; // or the refusal:
        Reason reason;
        const char *text;
    };
    const std::vector<Case> cases = {
        {(dir / "ten").string(), 10, "0123456789", {}, ""},
        {(dir / "empty").string(), 0, "", {}, ""},
        {(dir / "link").string(), 10, "0123456789", {}, ""},
        {(dir / "ten").string(),
         9,
         {},
         Reason::TooLarge,
         "is 10 bytes, more than the 9 a file here may hold"},
        {(dir / "missing").string(), 10, {}, Reason::Unreadable, "cannot be read"},
        {(dir / "folder").string(), 10, {}, Reason::Folder, "is a folder, not a file"},
        // A pipe without a writer: opening it to read would wait for one.
        {(dir / "pipe").string(), 10, {}, Reason::NotRegular, "is not a regular file"},
        {(dir / "link-to-pipe").string(), 10, {}, Reason::NotRegular, "is not a regular file"},
        {"/dev/zero", 10, {}, Reason::NotRegular, "is not a regular file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        try {
            const std::string got = read_regular_file(c.path, c.max);
            EXPECT_EQ(std::optional<std::string>(got), c.content);
        } catch (const FileReadError &e) {
            EXPECT_FALSE(c.content) << e.what();
            EXPECT_EQ(e.reason, c.reason);
            EXPECT_STREQ(e.what(), c.text);
            if (e.reason == Reason::TooLarge) {
                EXPECT_EQ(e.size, 10u);
            }
        }
    }
    fs::remove_all(dir);
}

} // namespace
