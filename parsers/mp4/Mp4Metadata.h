// Tags of MP4 and QuickTime files, found in the movie's (or the file's)
// "udta" box, into the text attributes 101 to 109 and the picture (110),
// and the music library's facts of the keys from 300 on (track and disc
// numbers, album artist, composer, date, comment, encoder, compilation,
// location):
//  - the iTunes-style list: "meta" (a full box in ISO files, a plain one in
//    some QuickTime files), its "hdlr", then "ilst" whose items are boxes
//    named for the tag (©nam, ©ART, ...), each holding a "data" box: type
//    indicator (4; 1 = UTF-8, 2 = UTF-16 text, 0 = binary, 13/14 = JPEG/PNG,
//    21 = big-endian signed integer), locale (4), value. "trkn" and "disk"
//    hold binary numbers: 2 reserved bytes, the number (2), the total (2);
//    "cpil" one integer byte, 1 for a compilation;
//  - QuickTime user data text: a box named for the tag directly in "udta",
//    holding text length (2), language (2) and the text (©xyz: the place of
//    recording in ISO 6709);
//  - the 3GPP location box "loci" in "udta": version and flags (4),
//    language (2), a name (NUL-ended), role (1), longitude, latitude and
//    altitude (signed 16.16 fixed point, 4 each), then two more texts.
#pragma once

#include <cstdint>
#include <string>

#include "io/ByteView.h"
#include "parsers/mp4/Mp4Box.h"
#include "parsers/mp4/Mp4Context.h"

namespace zan {

class Mp4Metadata {
public:
    // Cover pictures larger than this are not kept.
    static constexpr uint32_t kMaxPictureBytes = 16u << 20;
    // Text values longer than this are cut.
    static constexpr uint32_t kMaxTextBytes = 64u << 10;

    explicit Mp4Metadata(Mp4Context& ctx) : ctx_(ctx) {}

    // The key of a tag box type, 0 for other boxes.
    static uint32_t TextKey(uint32_t type);
    // Whether a box type is a tag whose value is a fact (TextKey may give
    // an original key for it too).
    static bool IsFactTag(uint32_t type);

    // A "meta" payload.
    bool Meta(ByteView body);
    // A QuickTime text box of udta (type is a tag of TextKey).
    void UserDataText(uint32_t type, ByteView& body);
    // An ISO "cprt" box: version and flags, language, UTF-8 or UTF-16 text.
    void Copyright(ByteView body);
    // A 3GPP "loci" box.
    void LocationBox(ByteView body);

private:
    bool ItemList(ByteView body);
    void Item(uint32_t type, ByteView& body);
    void NumberPair(uint32_t type, ByteView data);
    void TextFact(uint32_t type, const std::u16string& text);

    Mp4Context& ctx_;
};

}  // namespace zan
