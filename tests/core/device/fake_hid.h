// A scriptable HID backend for device-layer tests: interfaces to enumerate,
// and handles whose writes, reads and openings follow a script.
#pragma once

#include "core/device/hid.h"
#include "core/device/hidproxy.h"

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace nolt::test
{

struct FakeScript {
    std::deque<int> write_results;          // returned by successive writes (default: full length)
    std::deque<Bytes> replies;              // returned by successive reads (default: empty)
    std::deque<bool> write_throws;          // true: that write throws IOError
    int open_failures = 0;                  // openings that fail before one succeeds
    std::string open_error = "open failed"; // the backend's reason for those failures
    std::vector<Bytes> written;             // every report written
    std::vector<int> read_timeouts;         // timeout of every read
    std::deque<bool> present;               // answers of successive presence checks (default: present)
    int presence_checks = 0;
    int opens = 0, closes = 0;
};

class FakeHandle : public HidDevice
{
  public:
    explicit FakeHandle(std::shared_ptr<FakeScript> s) : s_(std::move(s)) {}
    void open_path(const std::string &) override
    {
        ++s_->opens;
        if (s_->open_failures > 0) {
            --s_->open_failures;
            throw IOError(s_->open_error);
        }
    }
    int write(const Bytes &data) override
    {
        s_->written.push_back(data);
        if (!s_->write_throws.empty()) {
            bool t = s_->write_throws.front();
            s_->write_throws.pop_front();
            if (t)
                throw IOError("write failed");
        }
        if (!s_->write_results.empty()) {
            int r = s_->write_results.front();
            s_->write_results.pop_front();
            return r;
        }
        return static_cast<int>(data.size());
    }
    Bytes read(size_t length, int timeout_ms) override
    {
        s_->read_timeouts.push_back(timeout_ms);
        if (s_->replies.empty())
            return {};
        Bytes r = s_->replies.front();
        s_->replies.pop_front();
        if (r.size() > length)
            r.resize(length);
        return r;
    }
    void close() override { ++s_->closes; }
    bool still_present() override
    {
        ++s_->presence_checks;
        if (s_->present.empty())
            return true;
        bool p = s_->present.front();
        s_->present.pop_front();
        return p;
    }

  private:
    std::shared_ptr<FakeScript> s_;
};

class FakeBackend : public HidBackend
{
  public:
    std::vector<DeviceDesc> descs;
    std::shared_ptr<FakeScript> script = std::make_shared<FakeScript>();
    std::vector<DeviceDesc> enumerate() override { return descs; }
    std::unique_ptr<HidDevice> device() override { return std::make_unique<FakeHandle>(script); }
};

// Installs a fake backend for the test's lifetime.
struct ScopedFakeBackend {
    std::shared_ptr<FakeBackend> backend = std::make_shared<FakeBackend>();
    ScopedFakeBackend() { hidproxy::set_backend(backend); }
    ~ScopedFakeBackend() { hidproxy::set_backend(nullptr); }
};

} // namespace nolt::test
