/*
 * Files one INFO tag under its attribute: the shared text-tag reader is tried first, and an id it
 * declines goes to the switch, which keeps three tags as raw bytes and one as a number.
 */
#include "parsers/avi/InfoTags.h"

#include <cstring>
#include <string_view>

#include "core/AttributeKeys.h"
#include "io/Readers.h"
#include "parsers/riff/RiffInfo.h"
#include "platform/Platform.h"

namespace zan::avi {

void ApplyInfoTag(uint32_t id, const uint8_t* data, uint32_t got, AttributeStore& attributes) {
    if (ApplyRiffInfoText(id, data, got, attributes)) return;
    switch (id) {
        case FourCC("DTIM"): attributes.SetBlob(KeyInfoDtim, data, got); break;
        case FourCC("ISFT"): attributes.SetBlob(KeyInfoIsft, data, got); break;
        case FourCC("IKEY"): attributes.SetBlob(KeyInfoIkey, data, got); break;
        case FourCC("SRAT"): {
            // Both bytes count as signed; bytes that were not read are 0.
            const int first = static_cast<int8_t>(got > 0 ? data[0] : 0);
            const int second = static_cast<int8_t>(got > 1 ? data[1] : 0);
            // Low byte first; a negative low byte lowers the high part, so FF 01 gives -1 + 256 =
            // 255.
            attributes.SetU16(KeyInfoSrat, static_cast<uint16_t>(first + 256 * second));
            break;
        }
        default: break;
    }
}

}  // namespace zan::avi
