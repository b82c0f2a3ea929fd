#include "core/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace nolt::log {
namespace {
std::mutex g_mutex;
Sink g_sink;
std::atomic<bool> g_info{false};

void write(Level level, const std::string &msg)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_sink) {
        g_sink(level, msg);
        return;
    }
    if (level == Level::Info && !g_info)
        return;
    std::fprintf(stderr, "%s: %s\n", level == Level::Info ? "INFO" : "WARNING", msg.c_str());
}
} // namespace

void info(const std::string &msg) { write(Level::Info, msg); }
void warning(const std::string &msg) { write(Level::Warning, msg); }
void set_info_enabled(bool enabled) { g_info = enabled; }
void set_sink(Sink sink)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sink = std::move(sink);
}

} // namespace nolt::log
