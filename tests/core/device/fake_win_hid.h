// A fake of the Windows HID layer's system calls: interfaces to enumerate and
// a script for each overlapped write and read. It checks the rules the real
// system would punish: every handle, set and event released, and no
// operation still pending when its record is freed.
#pragma once

#include "core/device/winhid.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace nolt::test
{

struct FakeInterface {
    std::u16string path;
    bool detail_ok = true;
    bool open_rw = true;
    bool open_ro = true;
    bool attributes_ok = true;
    uint16_t vendor_id = 0, product_id = 0, version = 0;
    std::optional<std::u16string> product, serial, manufacturer; // none: the call fails
    std::optional<Bytes> descriptor;                             // none: the request fails
};

// One overlapped operation: how the first call ends, then the wait and the result.
struct FakeOp {
    enum Start { Done, Pending, Fail } start = Done;
    uint32_t error = 0; // with Fail: the call's error code
    uint32_t wait = WIN_WAIT_OBJECT_0;
    bool result_ok = true;     // GetOverlappedResult after the wait
    uint32_t result_error = 0; // its error code when it fails
    Bytes data;                // a read's bytes (report ID first)
    uint32_t count = 0;        // a write's count
};

class FakeWinHid : public WinHidSystem
{
  public:
    std::vector<FakeInterface> interfaces;
    bool class_devs_ok = true;
    bool create_io_fails = false;
    uint32_t open_error = 2; // ERROR_FILE_NOT_FOUND
    std::deque<FakeOp> ops;

    // What the layer did.
    int sets_created = 0, sets_destroyed = 0;
    std::set<uintptr_t> open_handles;
    std::vector<std::pair<uint32_t, bool>> opens; // access, overlapped
    std::vector<uint32_t> wait_timeouts;
    int ios_live = 0, cancels = 0;
    bool freed_while_pending = false;
    std::vector<std::u16string> opened_paths;

    WinHandle get_class_devs() override
    {
        if (!class_devs_ok)
            return nullptr;
        ++sets_created;
        return reinterpret_cast<WinHandle>(uintptr_t{0x5E7});
    }
    bool enum_device_interface(WinHandle, uint32_t index) override { return index < interfaces.size(); }
    bool device_interface_path(WinHandle, uint32_t index, std::u16string &path) override
    {
        if (!interfaces.at(index).detail_ok)
            return false;
        path = interfaces[index].path;
        return true;
    }
    void destroy_device_info_list(WinHandle) override { ++sets_destroyed; }

    WinHandle create_file(const std::u16string &path, uint32_t access, bool overlapped) override
    {
        opens.emplace_back(access, overlapped);
        opened_paths.push_back(path);
        const bool write = access & WIN_GENERIC_WRITE;
        for (const FakeInterface &i : interfaces)
            if (i.path == path && (write ? i.open_rw : i.open_ro)) {
                const uintptr_t h = next_handle_++;
                open_handles.insert(h);
                handle_path_[h] = path;
                return reinterpret_cast<WinHandle>(h);
            }
        last_error_ = open_error;
        return nullptr;
    }
    void close_handle(WinHandle h) override
    {
        if (!open_handles.erase(reinterpret_cast<uintptr_t>(h)))
            ++bad_closes;
    }
    uint32_t get_last_error() override { return last_error_; }

    bool get_attributes(WinHandle h, uint16_t &vid, uint16_t &pid, uint16_t &ver) override
    {
        const FakeInterface &i = of(h);
        if (!i.attributes_ok)
            return false;
        vid = i.vendor_id;
        pid = i.product_id;
        ver = i.version;
        return true;
    }
    bool get_string(WinHandle h, WinHidString which, std::u16string &out) override
    {
        const FakeInterface &i = of(h);
        const auto &s = which == WinHidString::Product        ? i.product
                        : which == WinHidString::SerialNumber ? i.serial
                                                              : i.manufacturer;
        if (!s)
            return false;
        out = *s;
        return true;
    }
    bool get_report_descriptor(WinHandle h, Bytes &out) override
    {
        const FakeInterface &i = of(h);
        if (!i.descriptor)
            return false;
        out = *i.descriptor;
        return true;
    }

    WinIo *create_io() override
    {
        if (create_io_fails)
            return nullptr;
        ++ios_live;
        pending_ = false;
        return reinterpret_cast<WinIo *>(uintptr_t{0x10});
    }
    void free_io(WinIo *) override
    {
        --ios_live;
        if (pending_)
            freed_while_pending = true;
    }
    bool write_file(WinHandle, const Bytes &data, WinIo *, uint32_t &done) override
    {
        written.push_back(data);
        read_buf_ = nullptr;
        return begin(done);
    }
    bool read_file(WinHandle, uint8_t *buf, uint32_t size, WinIo *, uint32_t &done) override
    {
        read_buf_ = buf;
        read_size_ = size;
        return begin(done);
    }
    uint32_t wait_io(WinIo *, uint32_t timeout_ms) override
    {
        wait_timeouts.push_back(timeout_ms);
        return op_.wait;
    }
    bool get_overlapped_result(WinHandle, WinIo *, uint32_t &done, bool wait) override
    {
        if (cancelled_ && wait) {
            // The cancelled operation has ended.
            pending_ = false;
            last_error_ = WIN_ERROR_OPERATION_ABORTED;
            return false;
        }
        if (!op_.result_ok) {
            pending_ = false;
            last_error_ = op_.result_error;
            return false;
        }
        finish(done);
        return true;
    }
    void cancel_io(WinHandle, WinIo *) override
    {
        ++cancels;
        cancelled_ = true;
    }

    std::vector<Bytes> written;
    int bad_closes = 0;

  private:
    const FakeInterface &of(WinHandle h) const
    {
        const std::u16string &p = handle_path_.at(reinterpret_cast<uintptr_t>(h));
        for (const FakeInterface &i : interfaces)
            if (i.path == p)
                return i;
        throw std::logic_error("no such interface");
    }

    bool begin(uint32_t &done)
    {
        op_ = ops.empty() ? FakeOp{} : ops.front();
        if (!ops.empty())
            ops.pop_front();
        cancelled_ = false;
        if (op_.start == FakeOp::Fail) {
            last_error_ = op_.error;
            return false;
        }
        if (op_.start == FakeOp::Pending) {
            pending_ = true;
            last_error_ = WIN_ERROR_IO_PENDING;
            return false;
        }
        finish(done);
        return true;
    }

    void finish(uint32_t &done)
    {
        pending_ = false;
        if (read_buf_) {
            const size_t n = std::min<size_t>(op_.data.size(), read_size_);
            std::copy(op_.data.begin(), op_.data.begin() + static_cast<std::ptrdiff_t>(n), read_buf_);
            done = static_cast<uint32_t>(n);
            read_buf_ = nullptr;
        } else {
            done = op_.count;
        }
    }

    uintptr_t next_handle_ = 0x100;
    std::map<uintptr_t, std::u16string> handle_path_;
    uint32_t last_error_ = 0;
    FakeOp op_;
    bool pending_ = false, cancelled_ = false;
    uint8_t *read_buf_ = nullptr;
    uint32_t read_size_ = 0;
};

} // namespace nolt::test
