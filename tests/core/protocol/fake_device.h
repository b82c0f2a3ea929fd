// A scripted HID handle for protocol tests: every written report is recorded
// and answered by a function of the request.
#pragma once

#include "core/device/hid.h"
#include "core/format.h"
#include "core/types.h"

#include <functional>
#include <lzma.h>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace nolt::test
{

class FakeDevice : public HidDevice
{
  public:
    using Responder = std::function<Bytes(const Bytes &request)>;
    explicit FakeDevice(Responder r = nullptr) : respond(std::move(r)) {}

    void open_path(const std::string &) override {}
    int write(const Bytes &data) override
    {
        requests.emplace_back(data.begin() + 1, data.end());
        pending = respond ? respond(requests.back()) : Bytes(32, 0);
        return static_cast<int>(data.size());
    }
    Bytes read(size_t, int) override { return pending; }
    void close() override { ++closes; }

    // Requests whose first bytes are `prefix`.
    size_t count(const Bytes &prefix) const
    {
        size_t n = 0;
        for (const Bytes &r : requests)
            if (r.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), r.begin()))
                ++n;
        return n;
    }

    Responder respond;
    std::vector<Bytes> requests; // without the report ID, 32 bytes each
    Bytes pending;
    int closes = 0;
};

// Bytes from hexadecimal text ("01 0A FF"), and back.
inline Bytes hex_bytes(const std::string &text)
{
    Bytes out;
    std::istringstream in(text);
    std::string b;
    while (in >> b)
        out.push_back(static_cast<uint8_t>(std::stoul(b, nullptr, 16)));
    return out;
}

inline std::string hex_text(const Bytes &bytes)
{
    std::string out;
    for (uint8_t b : bytes)
        out += (out.empty() ? "" : " ") + hex(b, 2);
    return out;
}

// A 32-byte reply with the given leading bytes.
inline Bytes reply(std::initializer_list<uint8_t> head)
{
    Bytes r(head);
    r.resize(32, 0);
    return r;
}

// Compresses text into the xz or the LZMA-alone container.
inline Bytes compress(const std::string &text, bool xz, uint32_t preset = 6)
{
    lzma_stream s = LZMA_STREAM_INIT;
    lzma_ret r;
    if (xz) {
        r = lzma_easy_encoder(&s, preset, LZMA_CHECK_CRC64);
    } else {
        lzma_options_lzma opt;
        lzma_lzma_preset(&opt, preset);
        r = lzma_alone_encoder(&s, &opt);
    }
    if (r != LZMA_OK)
        throw std::runtime_error("encoder");
    Bytes out(text.size() + 1024);
    s.next_in = reinterpret_cast<const uint8_t *>(text.data());
    s.avail_in = text.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    while ((r = lzma_code(&s, LZMA_FINISH)) == LZMA_OK) {
        size_t used = out.size() - s.avail_out;
        out.resize(out.size() * 2);
        s.next_out = out.data() + used;
        s.avail_out = out.size() - used;
    }
    out.resize(out.size() - s.avail_out);
    lzma_end(&s);
    if (r != LZMA_STREAM_END)
        throw std::runtime_error("encoder");
    return out;
}

} // namespace nolt::test
