// Reading a whole file from outside with its size bounded: only regular
// files are read, so a path naming a device (/dev/zero) or a pipe cannot make
// the reader wait or grow without end.
#pragma once

#include <cstddef>
#include <string>

namespace nolt
{

// The bytes of the regular file at `path`. Throws std::runtime_error with a
// reason that does not repeat the path: "is a folder, not a file", "is not a
// regular file", "does not exist", "cannot be read" or "is N bytes, more than
// the M a file here may hold".
std::string read_regular_file(const std::string &path, size_t max_bytes);

} // namespace nolt
