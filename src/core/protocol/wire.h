// The small encodings that the program and the simulated firmware share, so
// that both sides read them alike: the byte orders of command values, and the
// text of the key labels in a keyboard's layout.
#pragma once

#include "core/kle/kle_serial.h"
#include "core/types.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace nolt
{

// Appends v: VIA commands carry values big-endian, Nolt commands little-endian.
void put_be16(Bytes &out, uint32_t v);
void put_be32(Bytes &out, uint32_t v);
void put_le16(Bytes &out, uint32_t v);
void put_le32(Bytes &out, uint32_t v);
// Writes the low `width` bytes of v at `offset` (replies built in place); bytes
// past the end of `out` are not written.
void store_be(Bytes &out, size_t offset, uint64_t v, size_t width);
void store_le(Bytes &out, size_t offset, uint64_t v, size_t width);
// Reads `width` bytes at `offset`; a reply too short for it reads as zeros there.
uint64_t get_be(const Bytes &in, size_t offset, size_t width);
uint64_t get_le(const Bytes &in, size_t offset, size_t width);

// A position label: two whole numbers joined by one comma ("3,11"), each with
// optional blanks around it and an optional sign. Only the form is checked;
// what the numbers may be is for the caller to decide.
std::optional<std::pair<int, int>> try_parse_label_pair(const std::string &label);
// The same, failing with "invalid key label ..." when the form is wrong.
std::pair<int, int> parse_label_pair(const std::string &label);

// The label slot that marks an encoder arrow, and the mark.
constexpr size_t ENCODER_MARK_SLOT = 4;
constexpr const char *ENCODER_MARK = "e";
// Whether a layout key is an encoder arrow (its index and direction are then
// the pair in slot 0).
bool is_encoder_key(const kle::Key &key);

} // namespace nolt
