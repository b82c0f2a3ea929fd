// The recorder mode of the program ("nolt --linux-recorder"): started by the
// Linux recorder through pkexec, it reads the computer's keyboards and prints
// one "down:NAME" or "up:NAME" line per key event until it reads "q" or its
// input ends. It runs before, and without, any GUI.
#pragma once

#include <cstdio>
#include <string>

namespace nolt
{

inline constexpr char LINUX_RECORDER_ARG[] = "--linux-recorder";

// Whether the command line asks for the recorder mode (its only argument).
bool is_linux_recorder_mode(int argc, char **argv);

// The recorder alias of an input key code (Linux KEY_*), or none for keys the
// macro recorder does not know.
const char *linux_key_name(unsigned code);

// Runs the mode over the keyboards found in `input_dir`, reading commands from
// the file descriptor `in_fd`; returns the exit code (0 after "q" or the end
// of input, 2 when no keyboard can be read, with the reason on `err`).
int run_linux_recorder_mode(const std::string &input_dir = "/dev/input", int in_fd = 0,
                            std::FILE *out = stdout, std::FILE *err = stderr);

} // namespace nolt
