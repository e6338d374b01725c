/*
 * Loads a recording by walking its top-level ASF objects once and sending each to a reader by its
 * GUID. The readers gather state in streams_ and musicTags_, which share the parser's attribute
 * store. Once the walk is over, both are finished, and only then are the stream records, the
 * duration and the media type filled in.
 */
#include "parsers/asf/DvrMsParser.h"

#include "parsers/asf/AsfGuids.h"
#include "parsers/asf/AsfText.h"
#include "platform/Text.h"

namespace zan {

using asf::NamedValue;
using asf::Object;
using asf::Step;

DvrMsParser::DvrMsParser(SourceHandle* source) : MediaParser(source), streams_(attributes) {
    SetU32(KeyMediaType, 0);
    SetBool(KeyHasAudio, 0);
    SetBool(KeySeekable, 0);
    SetBool(KeyHasVideo, 0);
    // Has to be on before the walk, because stream objects are interpreted as they are met.
    streams_.ReadBinaryAudio(true);
}

uint32_t DvrMsParser::LoadFile() {
    if (source == nullptr) return ZAN_E_FAIL;
    const bool isAsf = asf::WalkFile(*source, [this](const Object& object, ByteView& body) {
        return VisitObject(object, body);
    });
    if (!isAsf) return ZAN_E_FAIL;
    musicTags_.Finish();
    streams_.Finish(asf::CodecIdRules::DvrMs, streams);
    durationMs = static_cast<uint32_t>(streams_.DurationMs());
    // A file without streams fails here with the media type still 0 from the constructor.
    if (streams_.Empty()) return ZAN_E_FAIL;
    SetU32(KeyMediaType, MediaDvrMs);
    // With video, only an index object met during the walk makes the file seekable; without video,
    // no index is needed.
    if (!streams_.HasVideo()) SetBool(KeySeekable, 1);
    return ZAN_OK;
}

Step DvrMsParser::VisitObject(const Object& object, ByteView& body) {
    // Zeros where an object should start: the header ends there.
    if (object.id == asf::kNullGuid) return Step::Stop;
    if (object.id == asf::kIndex || object.id == asf::kSimpleIndex) {
        SetBool(KeySeekable, 1);
        return Step::Stop;
    }
    // The lambdas capture nothing and get the parser as an argument, so one static table serves
    // every instance.
    static const asf::ObjectHandler<DvrMsParser> kTable[] = {
        {&asf::kFileProperties, asf::kFilePropertiesSize,
         [](DvrMsParser& p, ByteView& b) { p.streams_.ReadFileProperties(b); }},
        {&asf::kStreamProperties, asf::kStreamPropertiesSize,
         [](DvrMsParser& p, ByteView& b) { p.streams_.ReadStreamProperties(b); }},
        {&asf::kCodecList, asf::kCodecListSize, [](DvrMsParser& p, ByteView& b) { p.streams_.ReadCodecList(b); }},
        {&asf::kContentDescription, asf::kContentDescriptionSize,
         [](DvrMsParser& p, ByteView& b) { p.ReadContentDescription(b); }},
        {&asf::kExtendedContentDescription, asf::kExtendedContentDescriptionSize,
         [](DvrMsParser& p, ByteView& b) { p.ReadExtendedContentDescription(b); }},
    };
    asf::DispatchObject(kTable, object, body, *this);
    return Step::Next;
}

void DvrMsParser::ReadContentDescription(ByteView& body) {
    asf::ReadContentDescription(body, attributes);
    // The description is taken back from the store because the call above has already consumed the
    // body.
    if (const AttrValue* description = attributes.FindValue(KeyDescription); description != nullptr) {
        musicTags_.TakeComment(std::u16string_view(reinterpret_cast<const char16_t*>(description->copy.get()),
                                                   description->length));
    }
}

// The genre and the album, and the facts of a music library; stereo
// descriptors mean nothing here.
void DvrMsParser::ReadExtendedContentDescription(ByteView& body) {
    asf::ForEachDescriptor(body, [this](const NamedValue& d) {
        // Runs before the type test, so the music tags also see descriptors that are not strings.
        musicTags_.Take(d);
        if (d.type != asf::ValueString) return;
        if (EqualsNoCase(d.name, u"WM/Genre")) SetString(KeyGenre, asf::ValueText(d));
        if (EqualsNoCase(d.name, u"WM/AlbumTitle")) SetString(KeyAlbum, asf::ValueText(d));
    });
}

}  // namespace zan
