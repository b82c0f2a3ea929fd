// Layout backups kept on disk: the saved layout file of a keyboard written
// before something (a firmware update) resets its memory, under a name of its
// own in the user's data folder, so that no run ever replaces another's copy.
#pragma once

#include "core/types.h"

#include <ctime>
#include <string>

namespace nolt
{

// Nolt under the XDG data home ($XDG_DATA_HOME when it is an absolute path,
// else ~/.local/share): the program's per-user data.
std::string nolt_data_folder();

// Creates every missing folder of the absolute `path`; the last one is made
// owner-only and must belong to this user. Fails with an error saying why.
void make_private_folders(const std::string &path);

// Nolt/backups under the XDG data home ($XDG_DATA_HOME when it is an absolute
// path, else ~/.local/share).
std::string layout_backup_folder();

// "<keyboard>-<YYYYMMDD-HHMMSS>.nlt" in local time; the keyboard's name is
// kept to letters, digits, '.', '_' and '-' so that it is a plain file name.
std::string layout_backup_name(const std::string &keyboard, std::time_t when);

// Writes the bytes to a new file in `folder` (created owner-only, like the
// folders above it that are missing) named after the keyboard and the time,
// with "-2", "-3"... when that name is taken: an existing file is never
// replaced. The file is owner-only and written whole or not at all. Returns its
// path; fails with a runtime error saying why.
std::string write_layout_backup(const Bytes &data, const std::string &keyboard, std::time_t when,
                                const std::string &folder = layout_backup_folder());

} // namespace nolt
