// A Windows host that uses the library hard, as a media browser or a
// plug-in host does. It loads zanMediaInfo.dll by full path itself, so that
// freeing it really unloads it, and checks that the process keeps its
// resources (thread-local storage indices, handles, memory):
//
//   stress_host many   DLL FILE.mp3 COUNT     describe COUNT copies of a tagged MP3
//   stress_host cycles DLL COUNT handles|any FILE...  load the library, describe each FILE, free it;
//                                             COUNT times ("handles": no handle may stay behind either)
//   stress_host held   DLL FILE.wav CLI.exe   describe a file another process holds open
//   stress_host heldtags DLL FILE.mp3         the tags of an MP3 another process is writing
//   stress_host missing DLL FILE.ts FILE.mp3  a copy of the library without its components
//   stress_host longpath DLL FILE.jps FILE.mp4 the library and its INI files in a folder of over 300 characters
//   stress_host hold   FILE SHARE READY DONE  (the second process of "held")
//
// Exit code 0 when every check holds; the figures go to stdout.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "zanMediaInfo.h"

namespace {

using GetMediaInfoFn = int(ZAN_STDCALL*)(const zan_char*, IMediaInfo**);

int failures = 0;

void Check(bool ok, const char* what) {
    if (ok) return;
    std::printf("FAILED: %s\n", what);
    ++failures;
}

// The next free TLS index: it grows when indices leak.
DWORD NextTlsIndex() {
    const DWORD index = ::TlsAlloc();
    ::TlsFree(index);
    return index;
}

// The value of the next handle: the system hands out the lowest free one,
// so it grows when handles leak (Wine does not count them for
// GetProcessHandleCount).
DWORD HandleCount() {
    HANDLE probe = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);
    const auto value = static_cast<DWORD>(reinterpret_cast<uintptr_t>(probe)) / 4;
    ::CloseHandle(probe);
    return value;
}

// The heaps of the process and the bytes allocated in them; a heap made
// per load, or blocks left behind per load, make these grow.
struct HeapUse {
    DWORD heaps = 0;
    size_t bytes = 0;
};

HeapUse Heaps() {
    HeapUse use;
    HANDLE heaps[256];
    use.heaps = ::GetProcessHeaps(256, heaps);
    for (DWORD i = 0; i < use.heaps && i < 256; ++i) {
        if (!::HeapLock(heaps[i])) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (::HeapWalk(heaps[i], &entry)) {
            if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) use.bytes += entry.cbData;
        }
        ::HeapUnlock(heaps[i]);
    }
    return use;
}

std::wstring Widen(const char* text) {
    std::wstring out;
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    if (n <= 1) return out;
    out.resize(static_cast<size_t>(n - 1));
    ::MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), n);
    return out;
}

// Unix-style paths from CMake become Z: paths under Wine.
std::wstring HostPath(const char* text) {
    std::wstring path = Widen(text);
    if (!path.empty() && path[0] == L'/') path = L"Z:" + path;
    for (auto& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

std::wstring TempFolder(const wchar_t* tag) {
    wchar_t base[MAX_PATH];
    ::GetTempPathW(MAX_PATH, base);
    std::wstring folder = std::wstring(base) + L"zan-" + tag + L"-" + std::to_wstring(::GetCurrentProcessId());
    ::CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

HMODULE LoadLibraryAt(const std::wstring& path) {
    return ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

GetMediaInfoFn Entry(HMODULE library) {
    return reinterpret_cast<GetMediaInfoFn>(reinterpret_cast<void*>(::GetProcAddress(library, "zan_GetMediaInfo")));
}

// Describes path; returns the code, with the duration and whether a title
// and a picture came with it.
struct Described {
    int code = 0;
    uint32_t durationMs = 0;
    bool title = false;
    bool picture = false;
    uint32_t pictureBytes = 0;
    std::wstring year;
};

Described Describe(GetMediaInfoFn getMediaInfo, const std::wstring& path) {
    Described d;
    IMediaInfo* media = nullptr;
    d.code = getMediaInfo(reinterpret_cast<const zan_char*>(path.c_str()), &media);
    if (media == nullptr) return d;
    media->GetDuration(&d.durationMs);
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    d.title = media->GetItem(ZAN_KeyTitle, &type, &data, &size) == ZAN_OK && type == ZAN_ATTR_STRING && size > 0;
    d.picture = media->GetItem(ZAN_KeyPicture, &type, &data, &size) == ZAN_OK && size > 0;
    if (d.picture) d.pictureBytes = size;
    if (media->GetItem(ZAN_KeyYear, &type, &data, &size) == ZAN_OK && type == ZAN_ATTR_STRING) {
        d.year.assign(static_cast<const wchar_t*>(data), size);
    }
    media->Release();
    return d;
}

int Many(const std::wstring& dll, const std::wstring& mp3, int count) {
    HMODULE library = LoadLibraryAt(dll);
    Check(library != nullptr, "library loads");
    if (library == nullptr) return 1;
    const GetMediaInfoFn getMediaInfo = Entry(library);
    Check(getMediaInfo != nullptr, "zan_GetMediaInfo exported");
    if (getMediaInfo == nullptr) return 1;

    const std::wstring folder = TempFolder(L"many");
    const Described first = Describe(getMediaInfo, mp3);
    Check(first.code == 9 && first.title && first.picture, "the original MP3 is described with title and picture");
    const DWORD tls = NextTlsIndex();
    const DWORD handles = HandleCount();
    const DWORD start = ::GetTickCount();
    int described = 0;
    for (int i = 0; i < count; ++i) {
        const std::wstring copy = folder + L"copy" + std::to_wstring(i) + L".mp3";
        if (!::CopyFileW(mp3.c_str(), copy.c_str(), FALSE)) {
            Check(false, "copy of the MP3 written");
            break;
        }
        const Described d = Describe(getMediaInfo, copy);
        if (d.code == first.code && d.durationMs == first.durationMs && d.title && d.picture) ++described;
        ::DeleteFileW(copy.c_str());
    }
    const DWORD took = ::GetTickCount() - start;
    ::RemoveDirectoryW(folder.c_str());
    std::printf("many: %d of %d copies described with tags in %lu ms; next TLS index %lu -> %lu, handles %lu -> %lu\n",
                described, count, took, tls, NextTlsIndex(), handles, HandleCount());
    Check(described == count, "every copy described with its tags");
    Check(NextTlsIndex() <= tls, "no TLS index lost");
    Check(HandleCount() <= handles, "no handle lost");
    ::FreeLibrary(library);
    return failures == 0 ? 0 : 1;
}

// What may stay on the heap after the first cycles, whatever their number:
// the system's own caches, nothing per load.
constexpr size_t kHeapAllowance = 64 * 1024;

int Cycles(const std::wstring& dll, const std::vector<std::wstring>& files, int count, bool checkHandles) {
    const DWORD tls = NextTlsIndex();
    DWORD handles = 0;
    HeapUse memory;
    std::vector<int> expectedCodes(files.size(), -1);
    int described = 0;
    const DWORD start = ::GetTickCount();
    for (int i = 0; i < count; ++i) {
        HMODULE library = LoadLibraryAt(dll);
        if (library == nullptr) {
            std::printf("load %d failed, error %lu\n", i, ::GetLastError());
            Check(false, "library loads every time");
            break;
        }
        const GetMediaInfoFn getMediaInfo = Entry(library);
        bool all = getMediaInfo != nullptr;
        for (size_t f = 0; f < files.size() && all; ++f) {
            const Described d = Describe(getMediaInfo, files[f]);
            if (i == 0) expectedCodes[f] = d.code;
            all = d.code != 0 && d.code == expectedCodes[f];
        }
        if (all) ++described;
        ::FreeLibrary(library);
        // The first cycles settle the process's own caches (the loader's,
        // the heap's); growth is measured from there on.
        if (i == 9) {
            handles = HandleCount();
            memory = Heaps();
        }
    }
    const DWORD took = ::GetTickCount() - start;
    const DWORD tlsAfter = NextTlsIndex();
    const DWORD handlesAfter = HandleCount();
    const HeapUse memoryAfter = Heaps();
    std::printf("cycles: %d of %d load/describe/free cycles over %zu files in %lu ms (codes", described, count,
                files.size(), took);
    for (int code : expectedCodes) std::printf(" %d", code);
    std::printf("); next TLS index %lu -> %lu, handles %lu -> %lu, heaps %lu -> %lu, heap bytes in use %zu -> %zu\n",
                tls, tlsAfter, handles, handlesAfter, memory.heaps, memoryAfter.heaps, memory.bytes,
                memoryAfter.bytes);
    Check(described == count, "every cycle described every file");
    Check(tlsAfter <= tls, "no TLS index lost");
    Check(memoryAfter.heaps <= memory.heaps, "no heap left behind per load");
    Check(memoryAfter.bytes <= memory.bytes + kHeapAllowance, "the heap stays within 64 KB of its size after 10 cycles");
    if (checkHandles) Check(handlesAfter <= handles, "no handle lost");
    return failures == 0 ? 0 : 1;
}

// Runs the command on path, its output in a file; returns the output.
std::string RunCommand(const std::wstring& cli, const std::wstring& path, const std::wstring& folder) {
    const std::wstring outPath = folder + L"cli-output.txt";
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE out = ::CreateFileW(outPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW si{};
    si.cb = sizeof(si);
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = out;
    si.hStdError = out;
    si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION pi{};
    std::wstring line = L"\"" + cli + L"\" \"" + path + L"\"";
    std::string text;
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        ::WaitForSingleObject(pi.hProcess, 60000);
        ::CloseHandle(pi.hThread);
        ::CloseHandle(pi.hProcess);
    }
    ::CloseHandle(out);
    FILE* f = _wfopen(outPath.c_str(), L"rb");
    if (f != nullptr) {
        char buffer[4096];
        const size_t n = std::fread(buffer, 1, sizeof(buffer), f);
        text.assign(buffer, n);
        std::fclose(f);
    }
    ::DeleteFileW(outPath.c_str());
    return text;
}

// A second process holds path open for writing with the given sharing
// until told to let go.
struct Holder {
    HANDLE process = nullptr;
    HANDLE done = nullptr;

    bool Start(const std::wstring& path, DWORD share, int n) {
        const std::wstring id = std::to_wstring(::GetCurrentProcessId()) + L"-" + std::to_wstring(n);
        const std::wstring readyName = L"zan-held-ready-" + id, doneName = L"zan-held-done-" + id;
        HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, readyName.c_str());
        done = ::CreateEventW(nullptr, TRUE, FALSE, doneName.c_str());
        wchar_t self[MAX_PATH];
        ::GetModuleFileNameW(nullptr, self, MAX_PATH);
        std::wstring line = L"\"" + std::wstring(self) + L"\" hold \"" + path + L"\" " + std::to_wstring(share) + L" " +
                            readyName + L" " + doneName;
        STARTUPINFOW si{};
        si.cb = sizeof(si);
        PROCESS_INFORMATION pi{};
        if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return false;
        ::CloseHandle(pi.hThread);
        process = pi.hProcess;
        HANDLE waits[2] = {ready, process};
        const DWORD which = ::WaitForMultipleObjects(2, waits, FALSE, 60000);
        ::CloseHandle(ready);
        return which == WAIT_OBJECT_0;
    }

    void Stop() {
        if (done != nullptr) ::SetEvent(done);
        if (process != nullptr) {
            ::WaitForSingleObject(process, 60000);
            ::CloseHandle(process);
        }
        if (done != nullptr) ::CloseHandle(done);
        process = done = nullptr;
    }
};

int Held(const std::wstring& dll, const std::wstring& wav, const std::wstring& cli) {
    HMODULE library = LoadLibraryAt(dll);
    const GetMediaInfoFn getMediaInfo = library != nullptr ? Entry(library) : nullptr;
    Check(getMediaInfo != nullptr, "library loads");
    if (getMediaInfo == nullptr) return 1;
    const std::wstring folder = TempFolder(L"held");
    const std::wstring path = folder + L"recording.wav";
    Check(::CopyFileW(wav.c_str(), path.c_str(), FALSE) != 0, "copy of the WAV written");
    const Described alone = Describe(getMediaInfo, path);

    // A recorder writing the file, reading shared: described as it stands.
    Holder writer;
    Check(writer.Start(path, FILE_SHARE_READ, 1), "writer holds the file");
    const Described whileWritten = Describe(getMediaInfo, path);
    std::printf("held: alone code %d %u ms; held for writing (read sharing) code %d %u ms\n", alone.code,
                alone.durationMs, whileWritten.code, whileWritten.durationMs);
    Check(alone.code == 1 && whileWritten.code == alone.code && whileWritten.durationMs == alone.durationMs,
          "a file held open for writing with read sharing is described");
    writer.Stop();

    // A program that shares nothing: the open fails, the host still sees
    // the system's reason, and the command names it.
    Holder exclusive;
    Check(exclusive.Start(path, 0, 2), "exclusive holder holds the file");
    IMediaInfo* media = nullptr;
    const int code = getMediaInfo(reinterpret_cast<const zan_char*>(path.c_str()), &media);
    const DWORD error = ::GetLastError();
    Check(code == 0 && media == nullptr && error == ERROR_SHARING_VIOLATION,
          "an exclusively held file gives code 0 with last error 32");
    // The JSON description says why in its "error".
    const auto describe = reinterpret_cast<zan_DescribeJson_fn>(
        reinterpret_cast<void*>(::GetProcAddress(library, "zan_DescribeJson")));
    char json[4096] = {};
    uint32_t length = 0;
    Check(describe != nullptr && describe(reinterpret_cast<const zan_char*>(path.c_str()), json, sizeof json,
                                          &length) == 0 &&
              std::string(json).find("\"error\":{\"reason\":\"sharing_violation\"") != std::string::npos,
          "the JSON description of an exclusively held file gives the reason sharing_violation");
    const std::string output = RunCommand(cli, path, folder);
    std::printf("held: exclusive code %d, last error %lu; the command said: %s", code, error, output.c_str());
    Check(output.find("sharing violation") != std::string::npos, "the command names the sharing violation");
    exclusive.Stop();

    ::DeleteFileW(path.c_str());
    ::RemoveDirectoryW(folder.c_str());
    ::FreeLibrary(library);
    return failures == 0 ? 0 : 1;
}

// The year and the cover come from the tag component, which opens the file
// itself: it must share the file with a program writing it, as the library
// does.
int HeldTags(const std::wstring& dll, const std::wstring& mp3) {
    HMODULE library = LoadLibraryAt(dll);
    const GetMediaInfoFn getMediaInfo = library != nullptr ? Entry(library) : nullptr;
    Check(getMediaInfo != nullptr, "library loads");
    if (getMediaInfo == nullptr) return 1;
    const std::wstring folder = TempFolder(L"heldtags");
    const std::wstring path = folder + L"download.mp3";
    Check(::CopyFileW(mp3.c_str(), path.c_str(), FALSE) != 0, "copy of the MP3 written");
    const Described alone = Describe(getMediaInfo, path);
    Check(alone.code == 9 && alone.year == L"2019" && alone.picture, "the MP3 alone has its year and cover");

    Holder writer;
    Check(writer.Start(path, FILE_SHARE_READ, 3), "writer holds the MP3");
    const Described whileWritten = Describe(getMediaInfo, path);
    writer.Stop();
    std::printf("heldtags: alone code %d, year %ls, cover %u bytes; held for writing (read sharing) code %d, "
                "year %ls, cover %u bytes\n",
                alone.code, alone.year.c_str(), alone.pictureBytes, whileWritten.code, whileWritten.year.c_str(),
                whileWritten.pictureBytes);
    Check(whileWritten.code == alone.code && whileWritten.year == alone.year &&
              whileWritten.pictureBytes == alone.pictureBytes && whileWritten.title,
          "an MP3 held open for writing is described with its year and cover");
    ::DeleteFileW(path.c_str());
    ::RemoveDirectoryW(folder.c_str());
    ::FreeLibrary(library);
    return failures == 0 ? 0 : 1;
}

// A copy of the library with only the critical sections beside it: the
// transport stream needs the stream engine, which is missing; the MP3 is
// described without the tags only the tag component reads.
int Missing(const std::wstring& dll, const std::wstring& ts, const std::wstring& mp3) {
    const std::wstring folder = TempFolder(L"missing");
    const std::wstring source = dll.substr(0, dll.find_last_of(L'\\') + 1);
    const std::wstring copy = folder + L"zanMediaInfo.dll";
    Check(::CopyFileW(dll.c_str(), copy.c_str(), FALSE) != 0, "copy of the library written");
    Check(::CopyFileW((source + L"HuxPCMac.dll").c_str(), (folder + L"HuxPCMac.dll").c_str(), FALSE) != 0,
          "copy of HuxPCMac written");
    HMODULE library = LoadLibraryAt(copy);
    const GetMediaInfoFn getMediaInfo = library != nullptr ? Entry(library) : nullptr;
    using DescribeJsonFn = int(ZAN_STDCALL*)(const zan_char*, char*, uint32_t, uint32_t*);
    const auto describeJson = library != nullptr ? reinterpret_cast<DescribeJsonFn>(reinterpret_cast<void*>(
                                                       ::GetProcAddress(library, "zan_DescribeJson")))
                                                 : nullptr;
    Check(getMediaInfo != nullptr && describeJson != nullptr, "the copy loads");
    if (getMediaInfo == nullptr || describeJson == nullptr) return 1;

    IMediaInfo* media = nullptr;
    ::SetLastError(0);
    const int code = getMediaInfo(reinterpret_cast<const zan_char*>(ts.c_str()), &media);
    const DWORD error = ::GetLastError();
    static char json[65536];
    uint32_t length = 0;
    describeJson(reinterpret_cast<const zan_char*>(ts.c_str()), json, sizeof json, &length);
    const std::string text(json, length < sizeof json ? length : 0);
    std::printf("missing: TS code %d, object %s, last error %lu; JSON: %s\n", code, media ? "yes" : "no", error,
                text.c_str());
    Check(code == 513 && media == nullptr && error == ERROR_MOD_NOT_FOUND,
          "a stream without its engine: the code, no object, ERROR_MOD_NOT_FOUND");
    Check(text.find("\"reason\":\"component_missing\"") != std::string::npos && text.find("AuxParse1") != std::string::npos,
          "the JSON description names the missing component");
    if (media != nullptr) media->Release();

    const Described tagged = Describe(getMediaInfo, mp3);
    std::printf("missing: MP3 code %d, title %s, year '%ls'\n", tagged.code, tagged.title ? "yes" : "no",
                tagged.year.c_str());
    Check(tagged.code == 9 && tagged.title && tagged.year.empty(),
          "without the tag component an MP3 is described without the tags only it reads");

    ::FreeLibrary(library);
    ::DeleteFileW(copy.c_str());
    ::DeleteFileW((folder + L"HuxPCMac.dll").c_str());
    ::RemoveDirectoryW(folder.c_str());
    return failures == 0 ? 0 : 1;
}

std::wstring ExtendedLength(const std::wstring& path) { return L"\\\\?\\" + path; }

bool WriteTextFile(const std::wstring& path, const char* text) {
    HANDLE file = ::CreateFileW(ExtendedLength(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = ::WriteFile(file, text, static_cast<DWORD>(std::strlen(text)), &written, nullptr) != 0;
    ::CloseHandle(file);
    return ok;
}

// The library, its components and its INI files in a folder whose path is
// over 300 characters long (the host loads it by that path); the INI
// switches must take effect, and a media file in that folder must open.
int LongPath(const std::wstring& dll, const std::wstring& jps, const std::wstring& mp4) {
    std::wstring folder = TempFolder(L"longpath");
    folder.pop_back();
    while (folder.size() < 310) {
        folder += L"\\" + std::wstring(60, L'd');
        ::CreateDirectoryW(ExtendedLength(folder).c_str(), nullptr);
    }
    folder += L"\\";
    ::CreateDirectoryW(ExtendedLength(folder + L"AddOn_Ingest").c_str(), nullptr);
    const std::wstring source = dll.substr(0, dll.find_last_of(L'\\') + 1);
    const wchar_t* const parts[] = {L"zanMediaInfo.dll", L"HuxPCMac.dll", L"AddOn_Ingest\\PicIngest.dll",
                                    L"AddOn_Ingest\\StereoIngest.dll"};
    for (const wchar_t* part : parts) {
        Check(::CopyFileW((source + part).c_str(), ExtendedLength(folder + part).c_str(), FALSE) != 0,
              "library and components copied into the long folder");
    }
    const std::wstring longJps = folder + L"stereo.jps";
    Check(::CopyFileW(jps.c_str(), ExtendedLength(longJps).c_str(), FALSE) != 0, "picture copied there too");
    std::printf("longpath: folder of %zu characters\n", folder.size());

    HMODULE library = LoadLibraryAt(folder + L"zanMediaInfo.dll");
    const GetMediaInfoFn getMediaInfo = library != nullptr ? Entry(library) : nullptr;
    Check(getMediaInfo != nullptr, "the library loads from the long folder");
    if (getMediaInfo == nullptr) return 1;

    const int plainJps = Describe(getMediaInfo, jps).code;
    const int plainMp4 = Describe(getMediaInfo, mp4).code;
    // The main file: the picture switch, and the MP4 codec lists (H.264 is
    // not among the listed video codecs: QuickTime).
    Check(WriteTextFile(folder + L"ZanMediaInfo.ini",
                        "[ZanMediaInfo]\r\nJps3D=1\r\n[MP4OEMCFG]\r\nDSPROVDEC=H263\r\nDSPROADEC=AAC\r\n"),
          "ZanMediaInfo.ini written");
    const int mainJps = Describe(getMediaInfo, jps).code;
    const int mainMp4 = Describe(getMediaInfo, mp4).code;
    const int mainLongJps = Describe(getMediaInfo, longJps).code;
    // The stereo file alone.
    ::DeleteFileW(ExtendedLength(folder + L"ZanMediaInfo.ini").c_str());
    Check(WriteTextFile(folder + L"ZanMediaInfo3D.ini", "[ZanMediaInfo]\r\nJps3D=1\r\n"), "ZanMediaInfo3D.ini written");
    const int stereoJps = Describe(getMediaInfo, jps).code;
    const int stereoMp4 = Describe(getMediaInfo, mp4).code;
    std::printf("longpath: without INI files JPS %d, MP4 %d; with ZanMediaInfo.ini JPS %d, MP4 %d, JPS in the long "
                "folder %d; with ZanMediaInfo3D.ini JPS %d, MP4 %d\n",
                plainJps, plainMp4, mainJps, mainMp4, mainLongJps, stereoJps, stereoMp4);
    Check(plainJps == 256 && plainMp4 == 517, "without INI files: a plain picture, MP4");
    Check(mainJps == 1792 && mainMp4 == 515 && mainLongJps == 1792,
          "ZanMediaInfo.ini beside the library is read: stereo picture, QuickTime by the codec lists");
    Check(stereoJps == 1792 && stereoMp4 == 517, "ZanMediaInfo3D.ini beside the library is read");
    ::FreeLibrary(library);
    return failures == 0 ? 0 : 1;
}

int Hold(const std::wstring& path, DWORD share, const std::wstring& readyName, const std::wstring& doneName) {
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, share, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 2;
    HANDLE ready = ::OpenEventW(EVENT_MODIFY_STATE, FALSE, readyName.c_str());
    HANDLE done = ::OpenEventW(SYNCHRONIZE, FALSE, doneName.c_str());
    if (ready == nullptr || done == nullptr) return 3;
    ::SetEvent(ready);
    ::WaitForSingleObject(done, 120000);
    ::CloseHandle(file);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::wstring mode = argc > 1 ? argv[1] : L"";
    auto arg = [&](int i) {
        std::string utf8;
        const int n = ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
        utf8.resize(static_cast<size_t>(n > 0 ? n : 1));
        ::WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8.data(), n, nullptr, nullptr);
        return HostPath(utf8.c_str());
    };
    if (mode == L"many" && argc == 5) return Many(arg(2), arg(3), _wtoi(argv[4]));
    if (mode == L"cycles" && argc >= 6) {
        std::vector<std::wstring> files;
        for (int i = 5; i < argc; ++i) files.push_back(arg(i));
        return Cycles(arg(2), files, _wtoi(argv[3]), std::wstring(argv[4]) == L"handles");
    }
    if (mode == L"held" && argc == 5) return Held(arg(2), arg(3), arg(4));
    if (mode == L"heldtags" && argc == 4) return HeldTags(arg(2), arg(3));
    if (mode == L"missing" && argc == 5) return Missing(arg(2), arg(3), arg(4));
    if (mode == L"longpath" && argc == 5) return LongPath(arg(2), arg(3), arg(4));
    if (mode == L"hold" && argc == 6) return Hold(argv[2], static_cast<DWORD>(_wtoi(argv[3])), argv[4], argv[5]);
    std::printf("usage: stress_host many|cycles|held|heldtags|missing|longpath ...\n");
    return 2;
}
