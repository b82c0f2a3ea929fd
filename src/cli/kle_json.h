// JSON renderings of KLE key records shared by the subcommands that print keys.
#pragma once

#include "core/kle/kle_serial.h"
#include "core/types.h"

namespace nolt::cli
{

// A number as JSON: whole values as integers, so 1 prints as 1 rather than 1.0.
Json json_number(double v);

// Every field the reader fills, under its own name.
Json kle_key_json(const kle::Key &key);

// The position, size, second rectangle, rotation and decal flag of a key.
Json kle_geometry_json(const kle::Key &key);

} // namespace nolt::cli
