// What the fuzz targets share: a quiet program with no real waiting, and a
// reader that hands out the fuzzer's bytes piece by piece.
#pragma once

#include "core/clock.h"
#include "core/log.h"
#include "core/types.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace nolt::fuzz
{

// Once per process: no log output and no sleeping between retries, so that
// every input runs at full speed and the fuzzer's output stays readable.
inline void quiet_program()
{
    static const bool done = [] {
        log::set_sink([](log::Level, const std::string &) {});
        clock::set_sleeper([](int) {});
        return true;
    }();
    (void)done;
}

// The fuzzer's input, consumed from the front.
class Input
{
  public:
    Input(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    size_t left() const { return size_ - pos_; }
    // The next byte, 0 once the input is used up.
    uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // The next n bytes, padded with zeros once the input is used up.
    Bytes bytes(size_t n)
    {
        Bytes out(n, 0);
        const size_t take = std::min(n, left());
        std::copy(data_ + pos_, data_ + pos_ + take, out.begin());
        pos_ += take;
        return out;
    }
    // Everything not yet consumed.
    std::string rest()
    {
        std::string out(reinterpret_cast<const char *>(data_) + pos_, left());
        pos_ = size_;
        return out;
    }

  private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

inline std::string text_of(const uint8_t *data, size_t size)
{
    return std::string(reinterpret_cast<const char *>(data), size);
}

} // namespace nolt::fuzz
