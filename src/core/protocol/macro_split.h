// The macros of a buffer, as the firmware finds them.
#pragma once

#include "core/types.h"

#include <vector>

namespace nolt
{

// The buffer cut at every 0x00, padded with empty pieces and cut to `count`.
std::vector<Bytes> split_macros(const Bytes &data, int count);

} // namespace nolt
