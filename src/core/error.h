// Errors the user is told about in their own language: each carries a kind
// and the values its text names, and what() is the English text (the log and
// nolt-cli show that). A window turns the kind into its translated text.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace nolt
{

enum class ErrorKind {
    Communication,         // the device stopped answering
    DeviceOpen,            // the device could not be opened
    DeviceOpenReason,      // ... and the system said why
    DefinitionEmpty,       // the keyboard's stored definition is empty
    DefinitionCompression, // ... does not decompress (value: the decoder's reason)
    DefinitionJson,        // ... is not JSON (value: the parser's reason)
    UnlockDropped,         // the keyboard ended an unlock before it was complete
    NotUnlocked,           // the unlock a protected write needs was not completed
};

// The English text of a kind, with a "{}" for each value.
const char *error_template(ErrorKind kind);

class Error : public std::runtime_error
{
  public:
    explicit Error(ErrorKind kind, std::vector<std::string> values = {});

    ErrorKind kind() const { return kind_; }
    const std::vector<std::string> &values() const { return values_; }

  private:
    ErrorKind kind_;
    std::vector<std::string> values_;
};

} // namespace nolt
