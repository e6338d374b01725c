#include "parsers/asf/AsfParser.h"

#include "io/SourceReader.h"
#include "parsers/asf/AsfGuids.h"
#include "parsers/asf/AsfText.h"
#include "platform/Text.h"

namespace zan {
namespace {

using asf::NamedValue;
using asf::Object;
using asf::Step;

// Profile names of Metadata Object strings (any case) and their codes.
struct ProfileName {
    std::u16string_view name;
    uint32_t code;
};
constexpr ProfileName kProfiles[] = {
    {u"SP", 256},     {u"SP@LL", 512}, {u"SP@ML", 768}, {u"MP@LL", 1024}, {u"MP@ML", 1280},
    {u"MP@HL", 1536}, {u"CP", 1792},   {u"I1", 2048},   {u"I2", 2304},
};
// Longer strings are no profile name and are not read.
constexpr uint64_t kMaxProfileBytes = 32;

uint32_t ProfileCode(std::u16string_view text) {
    for (const ProfileName& p : kProfiles) {
        if (EqualsNoCase(text, p.name)) return p.code;
    }
    return 0;
}

}  // namespace

AsfParser::AsfParser(SourceHandle* source, const char16_t* path)
    : MediaParser(source), path_(path != nullptr ? path : u""), streams_(attributes) {
    SetU32(KeyMediaType, 0);
    SetBool(KeyHasAudio, 0);
    SetBool(KeySeekable, 0);
    SetBool(KeyHasVideo, 0);
    ReadStereoSwitch(u"Wmv3D");
}

uint32_t AsfParser::LoadFile() {
    if (source == nullptr) return ZAN_E_FAIL;
    const bool isAsf = asf::WalkFile(*source, [this](const Object& object, ByteView& body) {
        return VisitObject(object, body);
    });
    if (!isAsf) return ZAN_E_FAIL;
    musicTags_.Finish();
    RunTagStep();
    if (dataBody_) streams_.MeasureFrameRates(*dataBody_);
    streams_.Finish(asf::CodecIdRules::Asf, streams);
    durationMs = static_cast<uint32_t>(streams_.DurationMs());
    if (streams_.Empty()) return ZAN_E_FAIL;
    ReportOutcome();
    return ZAN_OK;
}

// The dispatch table of the walk. An object smaller than its fixed fields
// is passed over like an unknown one; every object is left by its size.
Step AsfParser::VisitObject(const Object& object, ByteView& body) {
    if (object.id == asf::kIndex || object.id == asf::kSimpleIndex) {
        SetBool(KeySeekable, 1);
        return Step::Stop;
    }
    if (object.id == asf::kData && !dataBody_) dataBody_ = body;
    static const asf::ObjectHandler<AsfParser> kTable[] = {
        {&asf::kFileProperties, asf::kFilePropertiesSize,
         [](AsfParser& p, ByteView& b) { p.streams_.ReadFileProperties(b); }},
        {&asf::kStreamProperties, asf::kStreamPropertiesSize,
         [](AsfParser& p, ByteView& b) { p.streams_.ReadStreamProperties(b); }},
        {&asf::kHeaderExtension, asf::kHeaderExtensionSize,
         [](AsfParser& p, ByteView& b) { p.ReadHeaderExtension(b); }},
        {&asf::kCodecList, asf::kCodecListSize, [](AsfParser& p, ByteView& b) { p.streams_.ReadCodecList(b); }},
        {&asf::kContentDescription, asf::kContentDescriptionSize,
         [](AsfParser& p, ByteView& b) { p.ReadContentDescription(b); }},
        {&asf::kExtendedContentDescription, asf::kExtendedContentDescriptionSize,
         [](AsfParser& p, ByteView& b) { p.ReadExtendedContentDescription(b); }},
    };
    asf::DispatchObject(kTable, object, body, *this);
    return Step::Next;
}

void AsfParser::ReadHeaderExtension(ByteView& body) {
    asf::WalkHeaderExtension(body, [this](const Object& sub, ByteView& subBody) {
        if (sub.id == asf::kExtendedStreamProperties) {
            if (sub.size >= asf::kExtendedStreamPropertiesSize) streams_.ReadExtendedStreamProperties(subBody);
        } else if (sub.id == asf::kMetadata) {
            if (sub.size >= asf::kMetadataSize) ReadMetadata(subBody);
        } else if (sub.id == asf::kLanguageList) {
            streams_.ReadLanguageList(subBody);
        }
        return Step::Next;
    });
}

// The five texts into 101, 102, 106, 107 and 108; the description is the
// comment of a music library too.
void AsfParser::ReadContentDescription(ByteView& body) {
    asf::ReadContentDescription(body, attributes);
    if (const AttrValue* description = attributes.FindValue(KeyDescription); description != nullptr) {
        musicTags_.TakeComment(std::u16string_view(reinterpret_cast<const char16_t*>(description->copy.get()),
                                                   description->length));
    }
}

void AsfParser::ReadExtendedContentDescription(ByteView& body) {
    asf::ForEachDescriptor(body, [this](const NamedValue& d) {
        musicTags_.Take(d);
        if (d.type == asf::ValueString && EqualsNoCase(d.name, u"WM/Genre")) {
            SetString(KeyGenre, asf::ValueText(d));
        } else if (d.type == asf::ValueString && EqualsNoCase(d.name, u"WM/AlbumTitle")) {
            SetString(KeyAlbum, asf::ValueText(d));
        } else {
            stereo_.TakeDescriptor(d);
        }
    });
}

void AsfParser::ReadMetadata(ByteView& body) {
    asf::ForEachMetadataRecord(body, [this](const NamedValue& r) {
        musicTags_.Take(r);
        if (r.type == asf::ValueString) {
            // Any string may be a profile name, whatever the record's name.
            if (r.length <= kMaxProfileBytes) {
                if (const uint32_t code = ProfileCode(asf::ValueText(r)); code != 0) SetU32(KeyProfileCode, code);
            }
            return;
        }
        stereo_.TakeMetadataRecord(r);
    });
}

// The ID3v2 tag component reads the file through the parser's source (a
// component of the original contract by its path). Its texts replace the
// ASF texts only when it has something to say; a path too long for the
// component's buffer is not cut (a cut path could name another file).
void AsfParser::RunTagStep() {
    std::u16string_view filePath = source->FilePath();
    if (filePath.size() > kMaxTagPathUnits) filePath = {};
    const SourceReader reader(*source, path_);
    RunID3PlugInStep(tagComponent_, reader.Get(), filePath, attributes, TextPolicy::NonEmptyOnly);
}

void AsfParser::ReportOutcome() {
    const StreamRecord* video = streams_.FirstVideo();
    if (video == nullptr) {
        SetU32(KeyMediaType, MediaWmaAudio);
        SetBool(KeySeekable, 1);
        return;
    }
    const asf::StereoOutcome outcome =
        asf::DecideStereo(stereoEnabled == 1, stereo_, video->info.format.video.width, video->info.format.video.height);
    SetU32(KeyMediaType, outcome.mediaType);
    if (!outcome.stereo) return;
    SetU32(KeyStereoLayout, outcome.layout);
    SetU16(KeyViewWidth, static_cast<uint16_t>(outcome.viewWidth));
    SetU16(KeyViewHeight, static_cast<uint16_t>(outcome.viewHeight));
    if (outcome.hasAspect) {
        uint8_t blob[8];
        for (int i = 0; i < 4; ++i) {
            blob[i] = static_cast<uint8_t>(outcome.aspectWidth >> (8 * i));
            blob[4 + i] = static_cast<uint8_t>(outcome.aspectHeight >> (8 * i));
        }
        SetBlob(KeyDisplayAspect, blob, sizeof blob);
    }
}

}  // namespace zan
