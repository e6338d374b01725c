// The operating-system side of the command: the entry point with its
// arguments as UTF-8, the path forms the library and the user see, and the
// terminal test for the progress line. Implemented in Os.cpp; it and
// OsFolders.cpp (the folders of the walk) are the files with Windows and
// POSIX branches.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zmi {

// The command proper (Main.cpp); args excludes the program name.
int RunCli(const std::vector<std::string>& args);

// A path as the user typed it (UTF-8 argument) in native form.
std::filesystem::path PathFromArgument(const std::string& utf8);
// The UTF-16 path handed to the library; *exact is false when the native
// name could not be represented (a POSIX name that is not UTF-8).
std::u16string LibraryPath(const std::filesystem::path& path, bool* exact);
// The path as printed: native bytes on POSIX, UTF-8 on Windows.
std::string DisplayPath(const std::filesystem::path& path);

bool StderrIsTerminal();

}  // namespace zmi
