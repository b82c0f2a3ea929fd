#include "core/error.h"

#include "core/format.h"

#include <utility>

namespace nolt
{

const char *error_template(ErrorKind kind)
{
    switch (kind) {
    case ErrorKind::Communication:
        return "failed to communicate with the device";
    case ErrorKind::DeviceOpen:
        return "unable to open the device";
    case ErrorKind::DeviceOpenReason:
        return "unable to open the device: {}";
    case ErrorKind::DefinitionEmpty:
        return "the keyboard's definition is empty";
    case ErrorKind::DefinitionCompression:
        return "the keyboard's definition does not decompress: {}";
    case ErrorKind::DefinitionJson:
        return "the keyboard's definition is not valid JSON: {}";
    case ErrorKind::UnlockDropped:
        return "The keyboard stopped the unlock before it was complete.";
    case ErrorKind::NotUnlocked:
        return "The keyboard was not unlocked: nothing was written.";
    }
    return "";
}

Error::Error(ErrorKind kind, std::vector<std::string> values)
    : std::runtime_error(format_list(error_template(kind), values)), kind_(kind), values_(std::move(values))
{
}

} // namespace nolt
