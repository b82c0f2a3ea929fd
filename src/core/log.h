// The process-wide diagnostic log: warnings go to standard error, info messages
// are dropped unless a caller (nolt-cli --verbose) asks for them.
#pragma once

#include <functional>
#include <string>

namespace nolt::log {

enum class Level { Info, Warning };

void info(const std::string &msg);
void warning(const std::string &msg);

// Whether info messages are written too (off by default).
void set_info_enabled(bool enabled);

// Replaces the destination (tests capture lines); an empty function restores standard error.
using Sink = std::function<void(Level, const std::string &)>;
void set_sink(Sink sink);

} // namespace nolt::log
