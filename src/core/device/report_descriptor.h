// The usage pair of a HID interface, read from its report descriptor: the
// usage page and usage of its first top-level collection. Platform-neutral,
// so that the Windows layer's walk is tested everywhere.
#pragma once

#include "core/types.h"

#include <cstdint>
#include <utility>

namespace nolt
{

// (usage page, usage) of the first top-level collection; the usage is the first
// Usage declared since the last main item, 0 if none. (0, 0) when the
// descriptor has no collection or an item runs past its end first.
std::pair<uint16_t, uint16_t> report_descriptor_usage(const Bytes &descriptor);

} // namespace nolt
