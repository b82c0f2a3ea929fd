#include "core/clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace nolt::clock {
namespace {
std::mutex g_mutex;
Sleeper g_sleeper;

Sleeper current()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_sleeper;
}
} // namespace

void sleep_ms(int ms)
{
    Sleeper s = current();
    if (s)
        s(ms);
    else if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void set_sleeper(Sleeper sleeper)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_sleeper = std::move(sleeper);
}

ScopedSleeper::ScopedSleeper(Sleeper sleeper) : previous_(current()) { set_sleeper(std::move(sleeper)); }
ScopedSleeper::~ScopedSleeper() { set_sleeper(std::move(previous_)); }

} // namespace nolt::clock
