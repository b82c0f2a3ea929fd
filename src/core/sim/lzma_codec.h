// LZMA compression of keyboard definitions as firmware stores them, and the
// matching decoder (either container) for checks.
#pragma once

#include "core/types.h"

#include <cstdint>
#include <string>

namespace nolt::sim
{

enum class LzmaContainer {
    Xz,        // the .xz container
    LzmaAlone, // the legacy LZMA-alone (.lzma) container
};

// Compresses `data` at the given preset (0 fastest to 9 smallest); throws
// std::runtime_error when the encoder fails.
Bytes lzma_compress(const std::string &data, LzmaContainer container, uint32_t preset = 6);

// Decompresses a stream in either container, detected from the data; throws
// std::runtime_error on corrupt or truncated input.
std::string lzma_decompress(const Bytes &data);

} // namespace nolt::sim
