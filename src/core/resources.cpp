#include "core/resources.h"

#include <filesystem>
#include <system_error>

namespace nolt
{

std::string find_resource_dir(const std::string &program_dir)
{
    namespace fs = std::filesystem;
    const fs::path base(program_dir);
    for (const char *rel : {RESOURCE_DIR_BESIDE, RESOURCE_DIR_INSTALLED}) {
        std::error_code ec;
        const fs::path dir = (base / rel).lexically_normal();
        if (fs::is_directory(dir, ec))
            return dir.string();
    }
    return (base / RESOURCE_DIR_BESIDE).lexically_normal().string();
}

std::string program_dir()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return exe.parent_path().string();
}

} // namespace nolt
