/*
 * Implements what the parsers share: reference counting, interface lookup, loading, and the read
 * calls answered from streams, durationMs and attributes. The constructor sets the INI paths, Load
 * then runs the derived class's LoadFile, and DetachSource ends loading for good while the stored
 * results stay readable. Picture parsers answer the stream calls from width and height instead of
 * the stream list.
 */
#include "core/MediaParser.h"

#include <cstring>
#include <new>

#include "io/CodecTables.h"
#include "io/Guid.h"
#include "platform/Platform.h"

namespace zan {
namespace {

constexpr char16_t kSection[] = u"ZanMediaInfo";

}  // namespace

MediaParser::MediaParser(SourceHandle* src) : source(src) {
    // The INI files are looked up beside the library file.
    const std::u16string folder = platform::ModuleFolder();
    // Without a folder both paths stay empty. The IniFile members were constructed with the
    // addresses of these strings before this body runs, so the strings must stay members of the
    // same object.
    if (!folder.empty()) {
        ini3DPath = folder + u"ZanMediaInfo3D.ini";
        iniPath = folder + u"ZanMediaInfo.ini";
    }
}

uint32_t MediaParser::AddRef() { return InfoObjectBase::AddRef(); }
uint32_t MediaParser::Release() { return InfoObjectBase::Release(); }

uint32_t MediaParser::QueryInterface(const ZanGuid* iid, void** out) {
    if (iid == nullptr) return ZAN_E_NOINTERFACE;
    // A void pointer carries no type, so each branch casts to the exact interface first; with
    // several bases the addresses can differ.
    void* answer;
    if (*iid == ZAN_IID_IMediaInfo) {
        answer = static_cast<IMediaInfo*>(this);
    } else if (*iid == ZAN_IID_IInfoAttributes) {
        answer = static_cast<IInfoAttributes*>(this);
    } else if (*iid == ZAN_IID_IInfoObject) {
        answer = static_cast<IInfoObject*>(this);
    } else {
        return ZAN_E_NOINTERFACE;
    }
    // Checked after the lookup, so an unknown interface is reported as such even when out is null.
    // On each failure *out is left untouched and no reference is added.
    if (out == nullptr) return ZAN_E_INVALIDARG;
    *out = answer;
    AddRef();
    return ZAN_OK;
}

// Running out of memory while parsing becomes an error code here, since a host calling through the
// interface cannot catch a C++ exception.
uint32_t MediaParser::Load() {
    if (!loadable_) return ZAN_E_FAIL;
    try {
        return LoadFile();
    } catch (const std::bad_alloc&) {
        return ZAN_E_FAIL;
    }
}

// Nothing sets loadable_ back to true, so each later Load fails before LoadFile could use the null
// source.
void MediaParser::DetachSource() {
    source = nullptr;
    loadable_ = false;
}

uint32_t MediaParser::GetStreamCount(uint32_t* count) {
    if (count == nullptr) return ZAN_E_INVALIDARG;
    *count = static_cast<uint32_t>(streams.size());
    return ZAN_OK;
}

uint32_t MediaParser::GetStreamInfo(uint32_t index, ZanStreamInfo* out) {
    // The index test also covers an empty list, where each index is refused.
    if (out == nullptr || index >= streams.size()) return ZAN_E_INVALIDARG;
    *out = streams[index].info;
    return ZAN_OK;
}

uint32_t MediaParser::GetDuration(uint32_t* ms) {
    if (ms == nullptr) return ZAN_E_INVALIDARG;
    *ms = durationMs;
    return ZAN_OK;
}

uint32_t MediaParser::GetFormatCount() { return static_cast<uint32_t>(streams.size()); }

uint32_t MediaParser::GetStreamFormat(uint32_t index, ZanStreamFormat* out) {
    if (out == nullptr || index >= streams.size()) return ZAN_E_INVALIDARG;
    *out = streams[index].format;
    return ZAN_OK;
}

uint32_t MediaParser::GetItem(uint32_t key, uint32_t* type, void** data, uint32_t* size) {
    return attributes.GetItem(key, type, data, size);
}

uint32_t MediaParser::SetItem(uint32_t key, uint32_t type, const void* data, uint32_t size) {
    try {
        return attributes.SetItem(key, type, data, size);
    } catch (const std::bad_alloc&) {
        return ZAN_E_FAIL;
    }
}

uint32_t MediaParser::GetDurationMs() { return durationMs; }

uint32_t MediaParser::GetCodecName(uint32_t codecId, zan_char* text, uint32_t size) {
    if (text == nullptr) return ZAN_E_INVALIDARG;
    // Size 0: a host written when the argument was unused; its buffer is
    // taken to be as large as a stream record's codec name.
    const size_t capacity = size != 0 ? size : kCodecNameUnits;
    const char16_t* name = CodecIdName(codecId);
    const std::u16string_view view = name != nullptr ? name : u"";
    // One unit is kept for the terminator: with capacity 4, a three-character name is copied
    // whole, while a six-character one is cut to three units and ends at text[3].
    const size_t units = view.size() < capacity ? view.size() : capacity - 1;
    std::memcpy(text, view.data(), units * sizeof(char16_t));
    text[units] = 0;
    return ZAN_OK;
}

void MediaParser::ReadStereoSwitch(std::u16string_view key) {
    // Only ever turns the switch on: any other value leaves stereoEnabled as it was, so calls with
    // several keys add up.
    if (ini3D_.ReadInt(kSection, key, 0) == 1 || ini_.ReadInt(kSection, key, 0) == 1) stereoEnabled = 1;
}

uint32_t MediaParser::ReadImageSwitch(std::u16string_view key, uint32_t defaultValue) const {
    // The choice is made per file, not per key: when the main file exists, a key it lacks is not
    // looked up in the 3D file.
    return (ini_.IsFile() ? ini_ : ini3D_).ReadInt(kSection, key, defaultValue);
}

// These overrides do not consult streams, so records added with AddStream do not show up through
// them.
uint32_t PictureParserBase::GetStreamCount(uint32_t* count) {
    if (count == nullptr) return ZAN_E_INVALIDARG;
    *count = 1;
    return ZAN_OK;
}

uint32_t PictureParserBase::GetStreamInfo(uint32_t index, ZanStreamInfo* out) {
    if (index != 0 || out == nullptr) return ZAN_E_INVALIDARG;
    *out = {};
    out->kind = StreamVideo;
    out->format.video.width = width;
    out->format.video.height = height;
    return ZAN_OK;
}

uint32_t PictureParserBase::GetFormatCount() { return 1; }

uint32_t PictureParserBase::GetStreamFormat(uint32_t index, ZanStreamFormat* out) {
    if (index != 0 || out == nullptr) return ZAN_E_INVALIDARG;
    *out = {};
    out->kind = StreamVideo;
    out->format.video.width = width;
    out->format.video.height = height;
    return ZAN_OK;
}

uint32_t PictureParserBase::GetDuration(uint32_t* ms) {
    if (ms == nullptr) return ZAN_E_INVALIDARG;
    *ms = 0;
    return ZAN_OK;
}

uint32_t PictureParserBase::GetDurationMs() { return 0; }

}  // namespace zan
