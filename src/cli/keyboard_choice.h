// What the commands that open a keyboard share: the --via-stack and --device
// options, the choice of the keyboard they name, and reading a JSON file.
#pragma once

#include "core/device/nolt_device.h"
#include "core/types.h"

#include <memory>
#include <string>

namespace CLI
{
class App;
class Option;
} // namespace CLI

namespace nolt::cli
{

// A JSON file read whole; an unreadable file fails with exit code 2, text that
// is not JSON (or nested too deeply) with `invalid_code`.
Json read_json_file(const std::string &path, int invalid_code = 2);

// Files the commands read (KLE layouts, definition stacks, layout files) are
// far smaller; a larger one is refused before it is read.
constexpr size_t CLI_FILE_MAX_BYTES = 16u << 20;

// The text of a regular file read whole, for files that are not JSON or are
// checked elsewhere; exit code 2 when it cannot be read.
std::string read_text_file(const std::string &path);

// Adds --via-stack FILE: a definition stack read into `stack` (an empty object
// when the option is not given).
CLI::Option *add_via_stack_option(CLI::App &app, std::string &path);

// Adds --device N: an index of the discovery list, checked to be a whole number from 0.
CLI::Option *add_device_option(CLI::App &app, long &index);

// Keeps the configuration a load read in the configuration history; a
// failure is one warning on standard error.
void keep_in_history(const NoltKeyboard &device);

// The keyboard a command acts on: device `index` of the discovery list, or the
// first keyboard when the index is -1.
class KeyboardChoice
{
  public:
    // Registers --via-stack FILE and --device N.
    void add_options(CLI::App &app, bool with_via_stack = true);

    // Finds the chosen keyboard, opens it and loads it; fails with a message
    // naming what is missing.
    NoltKeyboard &open();
    // The description of the device open() chose.
    const DeviceDesc &opened_desc() const { return device_->desc; }

    std::string via_stack_path;
    long index = -1;
    Json stack = Json::object();

  private:
    std::shared_ptr<NoltDevice> device_;
};

} // namespace nolt::cli
