// The one clock of the program: through it the program waits (message
// retries, opening retries, polls, searches for a rebooted device) and reads
// the time (the simulator's scripted hotplug). Tests replace both, so that
// "20 attempts 500 ms apart" runs at once, the spacing can be checked, and a
// scenario's timeline moves only when the test moves it.
#pragma once

#include <cstdint>
#include <functional>

namespace nolt::clock
{

void sleep_ms(int ms);

using Sleeper = std::function<void(int ms)>;
// Installs a replacement; an empty function restores real sleeping.
void set_sleeper(Sleeper sleeper);

// Restores the previous sleeper when it leaves scope (tests).
class ScopedSleeper
{
  public:
    explicit ScopedSleeper(Sleeper sleeper);
    ~ScopedSleeper();
    ScopedSleeper(const ScopedSleeper &) = delete;
    ScopedSleeper &operator=(const ScopedSleeper &) = delete;

  private:
    Sleeper previous_;
};

// Milliseconds on a monotonic clock (the steady clock unless replaced); only
// differences between two readings mean anything.
int64_t now_ms();

using Now = std::function<int64_t()>;
// Installs a replacement; an empty function restores the steady clock.
void set_now(Now now);

// Restores the previous clock when it leaves scope (tests).
class ScopedNow
{
  public:
    explicit ScopedNow(Now now);
    ~ScopedNow();
    ScopedNow(const ScopedNow &) = delete;
    ScopedNow &operator=(const ScopedNow &) = delete;

  private:
    Now previous_;
};

} // namespace nolt::clock
