// The one clock through which the program waits (message retries, opening
// retries, polls, searches for a rebooted device). Tests replace the sleep so
// that "20 attempts 500 ms apart" runs at once and the spacing can be checked.
#pragma once

#include <functional>

namespace nolt::clock {

void sleep_ms(int ms);

using Sleeper = std::function<void(int ms)>;
// Installs a replacement; an empty function restores real sleeping.
void set_sleeper(Sleeper sleeper);

// Restores the previous sleeper when it leaves scope (tests).
class ScopedSleeper {
public:
    explicit ScopedSleeper(Sleeper sleeper);
    ~ScopedSleeper();
    ScopedSleeper(const ScopedSleeper &) = delete;
    ScopedSleeper &operator=(const ScopedSleeper &) = delete;

private:
    Sleeper previous_;
};

} // namespace nolt::clock
