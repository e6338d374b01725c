/*
 * Overwrites a single 32-bit time field inside an existing movie header. The location recorded at
 * load time is checked first, then the file's size and the header's first nine bytes are compared
 * with it, and only a full match leads to the four-byte write, which leaves the file's length as
 * it was.
 */
#include "parsers/mp4/Mp4TimeWriteBack.h"

#include "core/AttributeKeys.h"
#include "io/Readers.h"
#include "platform/Platform.h"

namespace zan {

uint32_t Mp4TimeWriteBack::Write(std::u16string_view path, const MovieHeaderLocation& where, uint32_t key,
                                 uint32_t fileTime) {
    if (path.empty() || !where.found) return ZAN_E_FAIL;
    // An inflated header's offsets are not file offsets, and a version 1
    // header's times are 8 bytes wide.
    if (where.fromCompressedHeader || where.version != 0) return ZAN_E_FAIL;

    auto file = platform::File::Open(path, platform::File::Mode::ReadWrite);
    if (!file) {
        platform::DebugOutput(u"Create File Error");
        return ZAN_E_FAIL;
    }
    if (file->Size() != where.fileSize) return ZAN_E_FAIL;
    uint8_t header[9];
    uint32_t got = 0;
    if (!file->ReadAt(where.boxStart, header, sizeof(header), &got) || got != sizeof(header)) return ZAN_E_FAIL;
    if (LoadBE32(header) != where.boxSize || LoadBE32(header + 4) != FourCC("mvhd") || header[8] != 0) {
        return ZAN_E_FAIL;
    }

    // The modification time directly follows the creation time: with creationTimePos 48 it is
    // written at 52.
    const uint64_t at = where.creationTimePos + (key == KeyModificationTime ? 4 : 0);
    const uint8_t bytes[4] = {static_cast<uint8_t>(fileTime >> 24), static_cast<uint8_t>(fileTime >> 16),
                              static_cast<uint8_t>(fileTime >> 8), static_cast<uint8_t>(fileTime)};
    return file->WriteAt(at, bytes, sizeof(bytes)) ? ZAN_OK : ZAN_E_FAIL;
}

}  // namespace zan
