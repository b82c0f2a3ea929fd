// The message exchange with a keyboard, the raw-HID test and small helpers.
#pragma once

#include "core/device/hid.h"
#include "core/types.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace nolt
{

constexpr size_t MSG_LEN = 32;
constexpr const char *NOLT_SERIAL_NUMBER_MAGIC = "nolt:f64c2b3c";
constexpr const char *KASU_SERIAL_NUMBER_MAGIC = "kasu:d4f8159c";
constexpr std::array<uint64_t, 4> EXAMPLE_KEYBOARDS = {0xD4A36200603E3007ULL, 0x32F62BC2EEF2237BULL,
                                                       0x38CEA320F23046A5ULL, 0xBED2D31EC59A0BD8ULL};
constexpr uint64_t EXAMPLE_KEYBOARD_PREFIX = 0xA6867BDFD3B00FULL;
constexpr uint64_t EXAMPLE_KEYBOARD_PREFIX_MASK = 0xFFFFFFFFFFFFFFULL;

// Whether a keyboard UID is one of the published examples (-1, no UID, never is).
bool is_example_uid(uint64_t uid);

// Sends one message (at most MSG_LEN bytes, zero-padded) and returns the reply,
// trying `retries` times 500 ms apart. A device no longer enumerated is not
// waited for: the exchange fails after the first failed attempt.
Bytes hid_send(HidDevice &dev, const Bytes &msg, int retries = 1);

// Told true when an exchange starts waiting to try a silent device again, and
// false once that exchange ends (the GUI shows a busy cursor meanwhile). It is
// called on the thread of the exchange; an empty function removes it.
using RetryObserver = std::function<void(bool waiting)>;
void set_retry_observer(RetryObserver observer);

// Which raw-HID test applies: the usage-and-open test of Linux, or the path
// test of the other platforms. Chosen from the platform; tests may switch.
enum class RawHidRule { Linux, PathOnly };
RawHidRule rawhid_rule();
void set_rawhid_rule(RawHidRule rule);

bool is_rawhid(const DeviceDesc &desc, bool quiet);

// Consecutive pieces of sz bytes; the last one shorter if need be.
std::vector<Bytes> chunks(const Bytes &data, size_t sz);

// msg padded with zero bytes to the bootloader's 64-byte message.
Bytes pad_for_kasu(const Bytes &msg);

} // namespace nolt
