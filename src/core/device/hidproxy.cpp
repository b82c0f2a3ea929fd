#include "core/device/hidproxy.h"

#include "core/device/hidapi_backend.h"
#include "core/device/winhid.h"

#include <cstdio>
#include <exception>
#include <mutex>

namespace nolt::hidproxy
{
namespace
{
std::mutex g_mutex;
std::shared_ptr<HidBackend> g_backend;

std::shared_ptr<HidBackend> platform_default()
{
    // Linux and every other desktop platform: hidapi. The native Windows layer,
    // when present, is installed through set_backend by the entry point.
    return std::make_shared<HidapiBackend>();
}
} // namespace

std::shared_ptr<HidBackend> backend()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_backend)
        g_backend = platform_default();
    return g_backend;
}

void set_backend(std::shared_ptr<HidBackend> b)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_backend = std::move(b);
}

void install_native_backend()
{
#ifdef _WIN32
    try {
        set_backend(load_winhid());
    } catch (const std::exception &e) {
        std::fprintf(stderr, "the Windows HID layer did not load: %s\n", e.what());
    }
#endif
}

std::vector<DeviceDesc> enumerate()
{
    return backend()->enumerate();
}
std::unique_ptr<HidDevice> device()
{
    return backend()->device();
}

} // namespace nolt::hidproxy
