// The scenario the simulator targets start from: one small keyboard, its
// definition served as written (no preset), rebuilt fresh for every input.
#pragma once

#include "core/json_parse.h"
#include "core/sim/scenario_reader.h"

namespace nolt::fuzz
{

inline Json tiny_keyboard_scenario()
{
    Json s = parse_json(sim::read_text_file(NOLT_FUZZ_FIXTURES "/scenarios/tiny_sparse.json"));
    s["devices"][0]["definition_preset"] = 0;
    return s;
}

} // namespace nolt::fuzz
