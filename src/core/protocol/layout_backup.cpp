#include "core/protocol/layout_backup.h"

#include "core/error.h"
#include "core/format.h"
#include "core/protocol/layout_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace nolt
{
namespace
{

constexpr int MAX_SAME_NAME = 1000; // "-2" ... "-1000" before giving up

std::string home_folder()
{
    if (const char *home = std::getenv("HOME"); home && home[0] == '/')
        return home;
    if (const passwd *pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        return pw->pw_dir;
    throw Error(ErrorKind::NoHome);
}

// Creates `path` owner-only when it is missing; an existing one must be a
// folder (not a link to one), and the last one, holding the backups, is made
// owner-only when it is ours.
void make_folder(const std::string &path, bool last)
{
    struct stat st {
    };
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT || (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST))
            throw Error(ErrorKind::FolderCreate, texts(path, std::strerror(errno)));
        if (::lstat(path.c_str(), &st) != 0)
            throw Error(ErrorKind::FolderUse, texts(path, std::strerror(errno)));
    }
    // A link is followed above the backups, not for their own folder.
    if (!last && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0)
        throw Error(ErrorKind::FolderUse, texts(path, std::strerror(errno)));
    if (!S_ISDIR(st.st_mode))
        throw Error(ErrorKind::NotAFolder, texts(path));
    if (last && st.st_uid != ::getuid())
        throw Error(ErrorKind::FolderOtherUser, texts(path));
    if (last && (st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0)
        throw Error(ErrorKind::FolderOwnerOnly, texts(path, std::strerror(errno)));
}

} // namespace

void make_private_folders(const std::string &path)
{
    for (size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
        make_folder(path.substr(0, at), false);
    make_folder(path, true);
}

std::string nolt_data_folder()
{
    const char *data = std::getenv("XDG_DATA_HOME");
    const std::string base = data && data[0] == '/' ? data : home_folder() + "/.local/share";
    return base + "/Nolt";
}

std::string layout_backup_folder()
{
    return nolt_data_folder() + "/backups";
}

std::string layout_backup_name(const std::string &keyboard, std::time_t when)
{
    std::string name;
    for (char c : keyboard) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '.' || c == '_' || c == '-';
        const char out = plain ? c : '_';
        if (out == '_' && !name.empty() && name.back() == '_')
            continue;
        name += out;
    }
    while (!name.empty() && (name.front() == '.' || name.front() == '_' || name.front() == '-'))
        name.erase(name.begin());
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    if (name.empty())
        name = "keyboard";
    if (name.size() > 80)
        name.resize(80);
    std::tm tm{};
    localtime_r(&when, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    return name + "-" + stamp + ".nlt";
}

std::string write_layout_backup(const Bytes &data, const std::string &keyboard, std::time_t when,
                                const std::string &folder)
{
    if (folder.empty() || folder[0] != '/')
        throw Error(ErrorKind::BackupFolderRelative, texts(folder));
    make_private_folders(folder);
    std::string name = layout_backup_name(keyboard, when);
    const std::string stem = name.substr(0, name.size() - 4);
    // The name is taken by creating the file exclusively; the content then
    // replaces that empty file atomically.
    for (int n = 1; n <= MAX_SAME_NAME; ++n) {
        const std::string path = folder + "/" + (n == 1 ? name : format("{}-{}.nlt", stem, n));
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            throw Error(ErrorKind::FileCreate, texts(path, std::strerror(errno)));
        }
        ::close(fd);
        try {
            write_file_atomically(path, std::string(data.begin(), data.end()));
        } catch (...) {
            ::unlink(path.c_str());
            throw;
        }
        return path;
    }
    throw Error(ErrorKind::BackupNames, texts(folder, MAX_SAME_NAME, name));
}

} // namespace nolt
