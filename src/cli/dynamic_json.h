// The dynamic-entry part of what `nolt-cli dump` prints.
#pragma once

#include "core/protocol/dynamic.h"
#include "core/types.h"

namespace nolt::cli
{

// The four counts, the feature flags (sorted) and each table in its saved form:
// tap_dance_count, combo_count, key_override_count, alt_repeat_key_count,
// supported_features, tap_dance, combo, key_override, alt_repeat_key.
Json dynamic_entries_json(const ProtocolDynamic &kb);

} // namespace nolt::cli
