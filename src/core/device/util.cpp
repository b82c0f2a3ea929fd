#include "core/device/util.h"

#include "core/clock.h"
#include "core/device/hidproxy.h"
#include "core/error.h"
#include "core/format.h"
#include "core/log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <stdexcept>

namespace nolt
{
namespace
{

constexpr RawHidRule platform_rule()
{
#ifdef __linux__
    return RawHidRule::Linux;
#else
    return RawHidRule::PathOnly;
#endif
}

std::atomic<RawHidRule> g_rule{platform_rule()};

std::mutex g_observer_mutex;
RetryObserver g_retry_observer;

// Tells the observer, once, that an exchange waits to try again, and that it
// ended, however it ends.
class RetryWait
{
  public:
    RetryWait() = default;
    RetryWait(const RetryWait &) = delete;
    RetryWait &operator=(const RetryWait &) = delete;
    ~RetryWait()
    {
        if (observer_)
            observer_(false);
    }
    void begin()
    {
        if (begun_)
            return;
        begun_ = true;
        {
            std::lock_guard<std::mutex> lock(g_observer_mutex);
            observer_ = g_retry_observer;
        }
        if (observer_)
            observer_(true);
    }

  private:
    bool begun_ = false;
    RetryObserver observer_;
};

} // namespace

bool is_example_uid(uint64_t uid)
{
    for (uint64_t e : EXAMPLE_KEYBOARDS)
        if (uid == e)
            return true;
    return (uid & EXAMPLE_KEYBOARD_PREFIX_MASK) == EXAMPLE_KEYBOARD_PREFIX;
}

Bytes hid_send(HidDevice &dev, const Bytes &msg, int retries)
{
    if (msg.size() > MSG_LEN)
        throw std::runtime_error("message must be less than 32 bytes");
    Bytes report(MSG_LEN + 1, 0);
    std::copy(msg.begin(), msg.end(), report.begin() + 1);

    RetryWait wait;
    for (int attempt = 0; attempt < retries; ++attempt) {
        if (attempt > 0) {
            // Retrying helps a device that is there and did not answer, never
            // one that left the bus.
            if (!dev.still_present())
                break;
            wait.begin();
            clock::sleep_ms(500);
        }
        try {
            if (dev.write(report) != static_cast<int>(MSG_LEN + 1))
                continue;
            Bytes reply = dev.read(MSG_LEN, 500);
            if (reply.empty())
                continue;
            return reply;
        } catch (const IOError &) {
            continue;
        }
    }
    throw Error(ErrorKind::Communication);
}

void set_retry_observer(RetryObserver observer)
{
    std::lock_guard<std::mutex> lock(g_observer_mutex);
    g_retry_observer = std::move(observer);
}

RawHidRule rawhid_rule()
{
    return g_rule;
}
void set_rawhid_rule(RawHidRule rule)
{
    g_rule = rule;
}

bool is_rawhid(const DeviceDesc &desc, bool quiet)
{
    if (rawhid_rule() == RawHidRule::PathOnly) {
        std::string p = desc.path;
        std::transform(p.begin(), p.end(), p.begin(), [](unsigned char c) { return std::tolower(c); });
        return p.find("&col") == std::string::npos && p.find("\\kbd") == std::string::npos;
    }
    if (desc.usage_page != 0xFF60 || desc.usage != 0x61) {
        if (!quiet)
            log::warning(format("is_rawhid: {} does not match - usage_page={:04X} usage={:02X}", desc.path,
                                desc.usage_page, desc.usage));
        return false;
    }
    try {
        auto dev = hidproxy::device();
        dev->open_path(desc.path);
        dev->close();
    } catch (const std::exception &e) {
        if (!quiet)
            log::warning(format("is_rawhid: {} does not match - open_path error {}", desc.path, e.what()));
        return false;
    }
    return true;
}

std::vector<Bytes> chunks(const Bytes &data, size_t sz)
{
    std::vector<Bytes> out;
    if (sz == 0)
        throw std::invalid_argument("chunk size must be positive");
    for (size_t i = 0; i < data.size(); i += sz)
        out.emplace_back(data.begin() + i, data.begin() + std::min(data.size(), i + sz));
    return out;
}

Bytes pad_for_kasu(const Bytes &msg)
{
    if (msg.size() > 64)
        throw std::runtime_error("kasu message too long");
    Bytes out = msg;
    out.resize(64, 0);
    return out;
}

} // namespace nolt
