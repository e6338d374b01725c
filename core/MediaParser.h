// Common base of every parser class: the three interfaces of an
// information object, the attribute store, the INI paths and stereo
// switch, and the stream records with the standard stream slots.
//
// A parser class derives from MediaParser, sets its initial attributes in
// its constructor and implements LoadFile(). The source handle is valid
// only while the object is being built and loaded: the entry points detach
// it before they close the file, after which Load fails instead of reading
// a closed source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/AttributeKeys.h"
#include "core/AttributeStore.h"
#include "core/InfoObjectBase.h"
#include "core/MediaTypes.h"
#include "core/StreamRecords.h"
#include "io/SourceHandle.h"
#include "platform/Ini.h"
#include "zanMediaInfo.h"

namespace zan {

class MediaParser : public IMediaInfo, public IInfoAttributes, public InfoObjectBase {
public:
    ~MediaParser() override = default;

    // Slot 0 of IInfoObject: the deleting destructor.
    void ZAN_STDCALL DeleteThis() final { delete this; }
    // IInfoObject, IMediaInfo and IInfoAttributes share these three.
    uint32_t ZAN_STDCALL AddRef() override;
    uint32_t ZAN_STDCALL Release() override;
    uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) override;

    // IMediaInfo
    uint32_t ZAN_STDCALL GetStreamCount(uint32_t* count) override;
    uint32_t ZAN_STDCALL GetStreamInfo(uint32_t index, ZanStreamInfo* out) override;
    uint32_t ZAN_STDCALL GetDuration(uint32_t* ms) override;
    uint32_t ZAN_STDCALL Load() final;

    // IInfoAttributes (GetItem and SetItem serve both interfaces)
    uint32_t ZAN_STDCALL GetFormatCount() override;
    uint32_t ZAN_STDCALL GetStreamFormat(uint32_t index, ZanStreamFormat* out) override;
    uint32_t ZAN_STDCALL GetItem(uint32_t key, uint32_t* type, void** data, uint32_t* size) override;
    uint32_t ZAN_STDCALL SetItem(uint32_t key, uint32_t type, const void* data, uint32_t size) override;
    uint32_t ZAN_STDCALL GetDurationMs() override;
    uint32_t ZAN_STDCALL GetCodecName(uint32_t codecId, zan_char* text, uint32_t size) override;

    // Units of StreamInfo.codecName, the terminator included.
    static constexpr size_t kCodecNameUnits = sizeof(ZanStreamInfo::codecName) / sizeof(uint16_t);

    // Called by the entry points before the source is closed.
    void DetachSource();

    IMediaInfo* AsMediaInfo() { return this; }
    uint32_t StereoEnabled() const { return stereoEnabled; }
    // The code the parser reports (attribute key 1).
    MediaTypeCode ReportedType() const { return attributes.GetU32(KeyMediaType); }

    // The attributes as stored, for writers that list them all.
    const AttributeStore& Attributes() const { return attributes; }

    const std::u16string& Ini3DPath() const { return ini3DPath; }
    const std::u16string& IniPath() const { return iniPath; }
    // The two files as this parse reads them (each looked at once).
    platform::IniFile& Ini3D() const { return ini3D_; }
    platform::IniFile& Ini() const { return ini_; }

protected:
    // source may be null for parsers that open the path themselves.
    explicit MediaParser(SourceHandle* source);

    // Parses the file; 0 on success, a negative result (ZAN_E_FAIL) when the
    // file is not of this parser's kind or cannot be read.
    virtual uint32_t LoadFile() = 0;

    void SetBool(uint32_t key, uint32_t value) { attributes.SetBool(key, value); }
    void SetU16(uint32_t key, uint16_t value) { attributes.SetU16(key, value); }
    void SetU32(uint32_t key, uint32_t value) { attributes.SetU32(key, value); }
    void SetDouble(uint32_t key, double value) { attributes.SetDouble(key, value); }
    void SetU64(uint32_t key, uint64_t value) { attributes.SetU64(key, value); }
    void SetString(uint32_t key, std::u16string_view text) { attributes.SetString(key, text); }
    void SetBlob(uint32_t key, const void* bytes, uint32_t size) { attributes.SetBlob(key, bytes, size); }

    // Stereo switch of the "ZanMediaInfo" section: read from the 3D INI file,
    // then, when that is not 1, from the main INI file; on when either is 1.
    void ReadStereoSwitch(std::u16string_view key);
    // Integer of the "ZanMediaInfo" section read from the main INI file when
    // it exists, else from the 3D INI file.
    uint32_t ReadImageSwitch(std::u16string_view key, uint32_t defaultValue) const;

    void AddStream(const StreamRecord& stream) { streams.push_back(stream); }

    SourceHandle* source;
    uint32_t stereoEnabled = 0;
    AttributeStore attributes;
    std::u16string ini3DPath;
    std::u16string iniPath;
    // One record pair per stream, in the order the parser found them.
    std::vector<StreamRecord> streams;
    uint32_t durationMs = 0;

private:
    bool loadable_ = true;
    mutable platform::IniFile ini3D_{&ini3DPath};
    mutable platform::IniFile ini_{&iniPath};
};

// Picture slots: one video stream of width x height, duration 0. The
// caller's whole record is written: zeros but for kind, width and height.
class PictureParserBase : public MediaParser {
public:
    uint32_t ZAN_STDCALL GetStreamCount(uint32_t* count) override;
    uint32_t ZAN_STDCALL GetStreamInfo(uint32_t index, ZanStreamInfo* out) override;
    uint32_t ZAN_STDCALL GetFormatCount() override;
    uint32_t ZAN_STDCALL GetStreamFormat(uint32_t index, ZanStreamFormat* out) override;
    uint32_t ZAN_STDCALL GetDuration(uint32_t* ms) override;
    uint32_t ZAN_STDCALL GetDurationMs() override;

protected:
    using MediaParser::MediaParser;

    uint32_t width = 0;
    uint32_t height = 0;
};

}  // namespace zan
