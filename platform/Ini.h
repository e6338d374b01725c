// Private-profile (INI) files, read by the library itself on every system
// with the rules of the Windows private-profile calls (the tests hold the
// two side by side): the system calls take no path of MAX_PATH units or
// more, and the INI files sit beside the library, wherever that is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zan::platform {

// One INI file as one parse reads it. The file is looked at once, when the
// first key is asked for: one status call (stat) when the library has read
// it before and it is unchanged since, else the file is read again; every
// key of the parse then comes from that text. So a change to the file
// applies from the next parse on, and an unchanged file costs one status
// call per parse. A file changed less than two seconds before it is looked
// at is always read again, as its time stamp may not tell a change made
// within the same tick of the file system's clock.
//
//     IniFile ini(&path);              // path outlives ini
//     ini.ReadInt(u"ZanMediaInfo", u"Mp43D", 0);
class IniFile {
public:
    explicit IniFile(const std::u16string* path) : path_(path) {}

    // Something (a file or a folder) is there.
    bool Exists();
    // A file, not a folder, is there.
    bool IsFile();
    // As IniReadInt and IniReadString below.
    uint32_t ReadInt(std::u16string_view section, std::u16string_view key, uint32_t defaultValue);
    std::u16string ReadString(std::u16string_view section, std::u16string_view key, std::u16string_view defaultValue);

    // Files read from disk since the library was loaded (for tests).
    static uint32_t ReadCount();

private:
    void Look();
    std::optional<std::u16string> Value(std::u16string_view section, std::u16string_view key);

    const std::u16string* path_;
    bool looked_ = false;
    bool exists_ = false;
    bool folder_ = false;
    // The text; null when there is no file that can be read.
    std::shared_ptr<const std::u16string> text_;
};

// Finds key in section of INI text; both compared case-insensitively,
// value trimmed of blanks and of one pair of enclosing quotes. The first
// copy of the section and the first copy of the key in it count.
std::optional<std::u16string> IniLookup(std::u16string_view text, std::u16string_view section,
                                        std::u16string_view key);

// The integer rule of the private-profile integer call: optional sign,
// then decimal digits (or 0x hex); anything else stops the number.
uint32_t IniParseInt(std::u16string_view value);

// The text of an INI file: UTF-16 after the byte-order mark FF FE, UTF-8
// after EF BB BF, else IniBytesToText.
std::u16string IniText(std::string_view bytes);

// A file without a byte-order mark (per system): the ANSI code page on
// Windows, as the private-profile calls read it; UTF-8 elsewhere.
std::u16string IniBytesToText(std::string_view bytes);

}  // namespace zan::platform
