#include "core/file_read.h"

#include "core/format.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace nolt
{

std::string read_regular_file(const std::string &path, size_t max_bytes)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status st = fs::status(path, ec);
    if (st.type() == fs::file_type::not_found)
        throw std::runtime_error("cannot be read");
    if (ec)
        throw std::runtime_error("cannot be read");
    if (st.type() == fs::file_type::directory)
        throw std::runtime_error("is a folder, not a file");
    if (st.type() != fs::file_type::regular)
        throw std::runtime_error("is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot be read");
    auto too_big = [&](uintmax_t size) {
        return std::runtime_error(format("is {} bytes, more than the {} a file here may hold", size, max_bytes));
    };
    const uintmax_t size = fs::file_size(path, ec);
    if (!ec && size > max_bytes)
        throw too_big(size);
    // Read in pieces up to one byte past the limit, in case the file grew
    // since it was looked at.
    std::string out;
    char piece[65536];
    while (in && out.size() <= max_bytes) {
        in.read(piece, sizeof piece);
        out.append(piece, static_cast<size_t>(in.gcount()));
    }
    if (in.bad())
        throw std::runtime_error("cannot be read");
    if (out.size() > max_bytes)
        throw too_big(out.size());
    return out;
}

} // namespace nolt
