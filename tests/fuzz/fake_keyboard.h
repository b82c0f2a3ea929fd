// A HID handle that stands in for a keyboard: each request is answered by a
// function of it, with no waiting.
#pragma once

#include "core/device/hid.h"

#include <functional>

namespace nolt::fuzz
{

class FakeHandle : public HidDevice
{
  public:
    using Responder = std::function<Bytes(const Bytes &request)>;
    explicit FakeHandle(Responder r) : respond_(std::move(r)) {}

    void open_path(const std::string &) override {}
    int write(const Bytes &data) override
    {
        pending_ = respond_(Bytes(data.begin() + 1, data.end()));
        return static_cast<int>(data.size());
    }
    Bytes read(size_t, int) override { return pending_; }
    void close() override {}

  private:
    Responder respond_;
    Bytes pending_;
};

} // namespace nolt::fuzz
