// Finding the data folder from the program's folder: beside it in a build
// folder, under share/nolt in an installed or unpacked copy.
#include "core/resources.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace nolt;
namespace fs = std::filesystem;

namespace
{

class ResourceDir : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        root = fs::temp_directory_path() /
               ("nolt-resources-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        fs::create_directories(root / "usr/bin");
    }
    void TearDown() override { fs::remove_all(root); }
    void make(const std::string &rel) { fs::create_directories(root / rel); }
    std::string bin() const { return (root / "usr/bin").string(); }

    fs::path root;
};

} // namespace

TEST_F(ResourceDir, FoundWhereTheLayoutPutsIt)
{
    struct Case {
        const char *what;
        std::vector<std::string> folders;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"build folder", {"usr/bin/resources/base"}, "usr/bin/resources/base"},
        {"installed copy", {"usr/share/nolt/resources/base"}, "usr/share/nolt/resources/base"},
        {"both: the copy beside the program wins",
         {"usr/bin/resources/base", "usr/share/nolt/resources/base"},
         "usr/bin/resources/base"},
        {"neither: the folder beside the program, for messages", {}, "usr/bin/resources/base"},
    };
    for (const Case &c : cases) {
        fs::remove_all(root / "usr");
        fs::create_directories(root / "usr/bin");
        for (const std::string &f : c.folders)
            make(f);
        EXPECT_EQ(find_resource_dir(bin()), (root / c.expected).string()) << c.what;
    }
}

TEST_F(ResourceDir, TrailingSlashAndAFileInPlaceOfTheFolder)
{
    make("usr/share/nolt/resources/base");
    EXPECT_EQ(find_resource_dir(bin() + "/"), (root / "usr/share/nolt/resources/base").string());
    // A file named like the build folder's data folder is not a data folder.
    make("usr/bin/resources");
    {
        std::ofstream((root / "usr/bin/resources/base").string()) << "x";
    }
    EXPECT_EQ(find_resource_dir(bin()), (root / "usr/share/nolt/resources/base").string());
}
