// Saving through a symbolic link: the file the link ends at is replaced, the
// temporary file lives beside that file, and the link stays a link.
#include "core/protocol/layout_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace nolt;
namespace fs = std::filesystem;
using ::testing::HasSubstr;

namespace
{

std::string link_target_text(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> entries(const fs::path &folder)
{
    std::vector<std::string> out;
    for (const auto &e : fs::directory_iterator(folder))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

class AtomicWriteThroughLinks : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/nolt-atomic-link-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directory(dir / "links");
        fs::create_directory(dir / "files");
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(AtomicWriteThroughLinks, TheLinkStaysAndItsTargetIsReplaced)
{
    struct Case {
        const char *what;
        std::vector<std::pair<std::string, std::string>> links; // link (under links/) -> its text
        bool target_exists;
    };
    const std::string files = (dir / "files").string();
    const std::vector<Case> cases = {
        {"relative link", {{"mine.nlt", "../files/mine.nlt"}}, true},
        {"absolute link", {{"mine.nlt", files + "/mine.nlt"}}, true},
        {"chain of links", {{"mine.nlt", "second.nlt"}, {"second.nlt", "../files/mine.nlt"}}, true},
        {"link to a file not made yet", {{"mine.nlt", "../files/mine.nlt"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "links");
        fs::remove_all(dir / "files");
        fs::create_directory(dir / "links");
        fs::create_directory(dir / "files");
        if (c.target_exists)
            std::ofstream(dir / "files" / "mine.nlt") << "old";
        std::vector<std::string> link_names;
        for (const auto &[name, text] : c.links) {
            fs::create_symlink(text, dir / "links" / name);
            link_names.push_back(name);
        }
        std::sort(link_names.begin(), link_names.end());

        write_file_atomically((dir / "links" / "mine.nlt").string(), "new layout");
        for (const auto &[name, text] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir / "links" / name)) << name;
            EXPECT_EQ(fs::read_symlink(dir / "links" / name).string(), text);
        }
        EXPECT_EQ(link_target_text(dir / "files" / "mine.nlt"), "new layout");
        EXPECT_EQ(entries(dir / "links"), link_names) << "nothing left beside the link";
        EXPECT_EQ(entries(dir / "files"), std::vector<std::string>{"mine.nlt"});
    }
}

TEST_F(AtomicWriteThroughLinks, ALoopOfLinksIsRefused)
{
    fs::create_symlink("b.nlt", dir / "links" / "a.nlt");
    fs::create_symlink("a.nlt", dir / "links" / "b.nlt");
    try {
        write_file_atomically((dir / "links" / "a.nlt").string(), "x");
        ADD_FAILURE() << "the write went through";
    } catch (const std::runtime_error &e) {
        EXPECT_THAT(e.what(), HasSubstr("too many symbolic links"));
    }
    EXPECT_EQ(entries(dir / "links"), (std::vector<std::string>{"a.nlt", "b.nlt"}));
    EXPECT_TRUE(fs::is_symlink(dir / "links" / "a.nlt"));
}

} // namespace
