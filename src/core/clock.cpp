#include "core/clock.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace nolt::clock
{
namespace
{
std::mutex g_mutex;
Sleeper g_sleeper;
Now g_now;

Sleeper current_sleeper()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_sleeper;
}

Now current_now()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_now;
}
} // namespace

void sleep_ms(int ms)
{
    Sleeper s = current_sleeper();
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

ScopedSleeper::ScopedSleeper(Sleeper sleeper) : previous_(current_sleeper())
{
    set_sleeper(std::move(sleeper));
}
ScopedSleeper::~ScopedSleeper()
{
    set_sleeper(std::move(previous_));
}

int64_t now_ms()
{
    if (Now n = current_now())
        return n();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void set_now(Now now)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_now = std::move(now);
}

ScopedNow::ScopedNow(Now now) : previous_(current_now())
{
    set_now(std::move(now));
}
ScopedNow::~ScopedNow()
{
    set_now(std::move(previous_));
}

} // namespace nolt::clock
