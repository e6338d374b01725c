#include "Os.h"

#include <cstdio>

#include "Utf.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace zmi {

#if defined(_WIN32)

// Arguments arrive as UTF-16 through wmain (mingw: link with -municode), so
// names outside the ANSI code page survive; the command works in UTF-8 and
// writes UTF-8 bytes to stdout and stderr.
std::filesystem::path PathFromArgument(const std::string& utf8) {
    const std::u16string wide = Utf8ToUtf16(utf8);
    return std::filesystem::path(std::wstring(wide.begin(), wide.end()));
}

std::u16string LibraryPath(const std::filesystem::path& path, bool* exact) {
    *exact = true;
    const std::wstring& wide = path.native();
    return std::u16string(wide.begin(), wide.end());
}

std::string DisplayPath(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    return Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

bool StderrIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace zmi

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::wstring_view arg(argv[i]);
        args.push_back(zmi::Utf16ToUtf8(std::u16string(arg.begin(), arg.end())));
    }
    // A console shows the UTF-8 bytes as text only in code page 65001;
    // binary mode keeps the C run-time from translating "\n".
    SetConsoleOutputCP(CP_UTF8);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return zmi::RunCli(args);
}

#else

// POSIX names are bytes; they are UTF-8 by convention, and a byte that is
// not part of UTF-8 travels to the library as a lone surrogate that the
// library turns back into the byte (zan::NativeNameToUtf16), so every name
// is passed exactly.
std::filesystem::path PathFromArgument(const std::string& utf8) { return std::filesystem::path(utf8); }

std::u16string LibraryPath(const std::filesystem::path& path, bool* exact) {
    *exact = true;
    return zan::NativeNameToUtf16(path.native());
}

std::string DisplayPath(const std::filesystem::path& path) { return path.native(); }

bool StderrIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace zmi

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return zmi::RunCli(args);
}

#endif
