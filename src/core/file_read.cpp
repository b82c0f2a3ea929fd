#include "core/file_read.h"

#include "core/format.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nolt
{
namespace
{

using Reason = FileReadError::Reason;

void refuse_unless_regular(const struct stat &st)
{
    if (S_ISDIR(st.st_mode))
        throw FileReadError(Reason::Folder, ErrorKind::FileFolder);
    if (!S_ISREG(st.st_mode))
        throw FileReadError(Reason::NotRegular, ErrorKind::FileNotRegular);
}

FileReadError too_big(uintmax_t size, size_t max_bytes)
{
    return FileReadError(Reason::TooLarge, ErrorKind::FileTooLarge,
                         {std::to_string(size), std::to_string(max_bytes)}, size);
}

class Fd
{
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

} // namespace

std::string read_regular_file(const std::string &path, size_t max_bytes)
{
    // Looked at before opening, so that no device is ever opened; and again
    // through the open file, in case the path was swapped in between. The
    // open never waits: a pipe without a writer opens at once.
    struct stat st {
    };
    if (::stat(path.c_str(), &st) != 0)
        throw FileReadError(Reason::Unreadable, ErrorKind::FileUnreadable);
    refuse_unless_regular(st);
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        throw FileReadError(Reason::Unreadable, ErrorKind::FileUnreadable);
    refuse_unless_regular(st);
    if (st.st_size > 0 && uintmax_t(st.st_size) > max_bytes)
        throw too_big(uintmax_t(st.st_size), max_bytes);

    // Read up to one byte past the limit, in case the file grew since.
    std::string out;
    out.reserve(size_t(std::max<off_t>(st.st_size, 0)));
    char piece[65536];
    while (out.size() <= max_bytes) {
        const ssize_t n = ::read(fd.get(), piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw FileReadError(Reason::Unreadable, ErrorKind::FileUnreadable);
        if (n == 0)
            break;
        out.append(piece, size_t(n));
    }
    if (out.size() > max_bytes)
        throw too_big(out.size(), max_bytes);
    return out;
}

} // namespace nolt
