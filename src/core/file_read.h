// Reading a whole file from outside with its size bounded. Only regular files
// are read: a path naming a folder, a device (/dev/zero) or a pipe is refused
// without being waited on, so it can neither block the reader nor make it
// grow without end.
#pragma once

#include "core/error.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace nolt
{

// The largest JSON file the program reads (a definition stack, a layout file,
// a scenario): far above any real one.
constexpr size_t JSON_FILE_MAX_BYTES = 16u << 20;

// Why a file was not read. The text does not repeat the path: "is a folder,
// not a file", "is not a regular file", "cannot be read" (also when it does
// not exist) or "is N bytes, more than the M a file here may hold".
class FileReadError : public Error
{
  public:
    enum class Reason { Unreadable, Folder, NotRegular, TooLarge };
    FileReadError(Reason reason, ErrorKind kind, std::vector<std::string> values = {}, uintmax_t size = 0)
        : Error(kind, std::move(values)), reason(reason), size(size)
    {
    }
    Reason reason;
    uintmax_t size; // of a file too large: its size in bytes
};

// The bytes of the regular file at `path`, at most `max_bytes` of them;
// throws FileReadError.
std::string read_regular_file(const std::string &path, size_t max_bytes);

} // namespace nolt
