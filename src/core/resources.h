// Where the program's data files (the seller's picture, the built-in virtual
// keyboard, the settings schema) live, for a copy run from its build folder
// and for an installed copy alike.
#pragma once

#include <string>

namespace nolt
{

// The data folder relative to the folder of the running program: beside it in
// a build folder, under share/nolt when installed (bin/../share/nolt), so an
// unpacked or relocated installation finds its files too.
constexpr const char *RESOURCE_DIR_BESIDE = "resources/base";
constexpr const char *RESOURCE_DIR_INSTALLED = "../share/nolt/resources/base";

// The first of the two folders that exists under `program_dir`; when neither
// does, the one beside the program, so messages name a plain path.
std::string find_resource_dir(const std::string &program_dir);

// The folder of the running program, "" when it cannot be told.
std::string program_dir();

} // namespace nolt
