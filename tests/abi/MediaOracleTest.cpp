// Every real file of tests/media against tests/media/expected.json, the
// oracle made from what ffprobe and exiftool say about each file (see
// tests/media/tools/make_expected.py), through the exports as a host sees
// it. Where the library is meant to answer otherwise, the oracle gives the
// library's value and the reason; facts only this library reports are in
// each file's "library" block.
//
// A failure names the file and the oracle field, e.g.
//     mp4/opus.mp4: audio[0].rate: library 48000, expected 44100
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "abi/AbiSupport.h"
#include "common/MediaFiles.h"
#include "common/Readers.h"

namespace zantest {
namespace {

using json = nlohmann::json;

// Parsed on first use and kept for the whole run, so references into it stay valid in every test.
// With exceptions off, a missing or broken file gives a discarded value, for which is_object() is
// false. Files() then turns that into an empty list, and HoldsEveryMediaFileAndNoOther reports it.
const json& Oracle() {
    static const json oracle = [] {
        std::ifstream in(MediaFile("expected.json"));
        return json::parse(in, nullptr, /*allow_exceptions=*/false);
    }();
    return oracle;
}

// Returns a reference into the static oracle, or to a static empty object when there is no "files"
// block. Callers may therefore keep references to single entries, as the test body does.
const json& Files() {
    static const json none = json::object();
    const json& o = Oracle();
    return o.is_object() && o.contains("files") ? o["files"] : none;
}

// generic_string() writes forward slashes on each platform, so the result matches the oracle's
// keys, such as "mp4/opus.mp4".
std::string Relative(const fs::path& p) { return fs::relative(p, MediaDir()).generic_string(); }

// Name, key and value type of every attribute key of the header.
struct KeyInfo {
    uint32_t key;
    uint32_t type;
};
const std::map<std::string, KeyInfo>& Keys() {
// The header's two key lists are expanded with this row macro. #name turns the key's name into the
// map's text key, so a key added to either list can be used in the oracle without a change here.
#define ZAN_KEY_ROW(name, key, type) {#name, {key, type}},
    // The original keys and the facts of the file beyond them.
    static const std::map<std::string, KeyInfo> keys = {ZAN_ATTRIBUTE_KEYS(ZAN_KEY_ROW)
                                                            ZAN_FILE_FACT_KEYS(ZAN_KEY_ROW)};
#undef ZAN_KEY_ROW
    return keys;
}

// Seconds the library adds to a UTC time to report it as local time.
int64_t LocalShiftSeconds() {
    // Reads the UTC clock fields as if they were local time; the gap to the real time is the zone
    // offset. At UTC+2 and 12:00 UTC, mktime takes 12:00 as local, which is 10:00 UTC, and the
    // result is 7200. West of UTC the result is negative.
    const std::time_t now = std::time(nullptr);
    std::tm utc = *std::gmtime(&now);
    // gmtime sets this to 0, which would make mktime read the fields as standard time and lose the
    // summer hour. With -1 mktime works out for itself whether daylight saving applies.
    utc.tm_isdst = -1;
    return static_cast<int64_t>(now - std::mktime(&utc));
}

// Two digits make one byte: "0a1b" gives 0x0A, 0x1B. A single digit left at the end is ignored,
// and stoul throws on a pair that does not start as a number.
std::vector<uint8_t> FromHex(const std::string& hex) {
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// One file's expectations: a tool's value unless a difference replaces it.
class Expectations {
public:
    // Keeps a reference, so the entry must outlive this object. The test passes one that lives in
    // the static oracle.
    explicit Expectations(const json& entry) : entry_(entry) {}

    // The value of a field: the difference's "library" value when there is
    // one (null: the library reports nothing), else the tool's.
    std::optional<json> Value(const std::string& field, const json& toolValue) const {
        // There are three outcomes. No value means the tool says nothing and no difference is
        // listed; a JSON null means the library must report nothing; anything else is the value to
        // match. Number and Text treat the first outcome differently.
        const json& d = Differences();
        if (d.contains(field)) {
            // Asking for the value is what marks a difference as used; Differs() does not. A check
            // that only calls Differs() leaves the field in Unused(), and the test then fails on
            // it.
            used_.insert(field);
            return d[field].at("library");
        }
        if (toolValue.is_null()) return std::nullopt;
        return toolValue;
    }
    bool Differs(const std::string& field) const { return Differences().contains(field); }
    const json& Differences() const {
        static const json none = json::object();
        return entry_.contains("differences") ? entry_["differences"] : none;
    }
    // Differences no check asked for: a field name that is misspelt or no
    // longer compared.
    std::vector<std::string> Unused() const {
        // Complete only after the last check has run, because used_ fills up as Value() is called.
        // The test therefore asks for it just before it ends, on both of its ways out.
        std::vector<std::string> out;
        for (const auto& [field, value] : Differences().items()) {
            if (!used_.count(field)) out.push_back(field);
        }
        return out;
    }
    const json& entry() const { return entry_; }

private:
    const json& entry_;
    // Mutable so that Value() can stay const: checks share one const Expectations and still record
    // what they asked for.
    mutable std::set<std::string> used_;
};

// Gives a JSON null when the name is absent or the value is no object, so calls can be nested
// without testing each level. The contains() test must come first, since operator[] on a const
// object needs the key to exist.
json Get(const json& object, const char* name) { return object.is_object() && object.contains(name) ? object[name] : json(); }

// Text for a failure line.
std::string Show(const std::optional<json>& v) { return v ? v->dump() : "nothing"; }

// Each compare method looks up its expectation by field name, so the name passed in must be spelt
// as in the oracle's "differences". Mismatches are recorded without stopping, and one run lists
// all the fields of a file that disagree.
class Checker {
public:
    Checker(std::string file, const Expectations& e) : file_(std::move(file)), e_(e) {}

    // A number the library reports against the expectation, within tolerance.
    void Number(const std::string& field, std::optional<double> reported, const json& tool, double tolerance = 0) {
        const std::optional<json> expected = e_.Value(field, tool);
        // When the tool is silent, a number the library reports is not checked. Callers that want
        // silence to be binding test for it themselves, as CheckCapture does for the orientation.
        if (!expected) return;
        if (expected->is_null()) {
            if (reported) Fail(field, std::to_string(*reported), "nothing");
            return;
        }
        if (!reported) {
            Fail(field, "nothing", expected->dump());
            return;
        }
        const double want = expected->get<double>();
        // A difference states the library's own value, so the tool's tolerance no longer applies
        // and only rounding is allowed for. With a tolerance of 40, a reported 1530 passes against
        // a tool's 1500 but fails against a difference that says 1500.
        const double slack = e_.Differs(field) ? 1e-6 : tolerance;
        if (std::fabs(*reported - want) > slack) {
            std::ostringstream got, within;
            got << *reported;
            if (slack > 1e-6) within << " +- " << slack;
            Fail(field, got.str(), expected->dump() + within.str());
        }
    }
    void Text(const std::string& field, const std::optional<std::string>& reported, const json& tool) {
        const std::optional<json> expected = e_.Value(field, tool);
        // Unlike Number, silence counts here. If the tool has no text, or the difference is null,
        // want is empty and any text the library reports is a failure.
        const std::optional<std::string> want =
            expected && expected->is_string() ? std::optional<std::string>(expected->get<std::string>()) : std::nullopt;
        // Comparing the optionals covers both sides: two empty ones are equal, and an empty one
        // never equals a text, not even "".
        if (reported != want) Fail(field, reported ? "\"" + *reported + "\"" : "nothing", Show(expected));
    }
    // ISO 6709 positions ("+48.8577+002.2950+35.0/") compared as numbers:
    // writers print them to different precisions.
    void Location(const std::string& field, const std::optional<std::string>& reported, const json& tool) {
        const std::optional<json> expected = e_.Value(field, tool);
        const std::optional<std::string> want =
            expected && expected->is_string() ? std::optional<std::string>(expected->get<std::string>()) : std::nullopt;
        const auto a = reported ? Iso6709(*reported) : std::vector<double>{};
        const auto b = want ? Iso6709(*want) : std::vector<double>{};
        // A missing text and one that holds no position both parse to an empty list, so presence
        // is compared as well as length.
        bool same = a.size() == b.size() && (reported.has_value() == want.has_value());
        // The tolerance is 1e-4 degrees, about 11 metres of latitude. That absorbs writers that
        // print fewer decimals.
        for (size_t i = 0; same && i < a.size(); ++i) same = std::fabs(a[i] - b[i]) < 1e-4;
        if (!same) Fail(field, reported ? "\"" + *reported + "\"" : "nothing", Show(expected));
    }
    // Cuts the text at each sign: "+48.8577+002.2950+35.0/" gives 48.8577, 2.295 and 35, and the
    // slash ends the loop. Inside this class the name means this lenient parser, not the stricter
    // function of the same name further down, which insists on the slash and at least two numbers.
    static std::vector<double> Iso6709(const std::string& text) {
        std::vector<double> parts;
        size_t i = 0;
        while (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            size_t end = i + 1;
            while (end < text.size() && (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) ++end;
            parts.push_back(std::strtod(text.substr(i, end - i).c_str(), nullptr));
            i = end;
        }
        return parts;
    }
    // ADD_FAILURE does not end the test, so callers must return or continue themselves where later
    // steps need the value that failed.
    void Fail(const std::string& field, const std::string& got, const std::string& want) {
        ADD_FAILURE() << file_ << ": " << field << ": library " << got << ", expected " << want;
    }

private:
    std::string file_;
    const Expectations& e_;
};

// The library's records of one kind, in its order, with their index.
struct Record {
    ZanStreamInfo info;
    ZanStreamFormat format;
    // The position among all of the file's streams, not among those of this kind. In a file with
    // video then audio, the first audio record has index 1; CheckStreams needs that number to find
    // the stream in the JSON description.
    uint32_t index;
};
std::vector<Record> RecordsOfKind(const Described& d, uint32_t kind) {
    std::vector<Record> out;
    const uint32_t count = d.StreamCount();
    for (uint32_t i = 0; i < count; ++i) {
        const ZanStreamInfo info = d.Stream(i);
        // Filtered by the kind in the StreamInfo record. Whether the StreamFormat record names the
        // same kind is left to SameRecords.
        if (info.kind == kind) out.push_back({info, d.Format(i), i});
    }
    return out;
}

// The file's JSON description through the export: the facts beyond the
// stream records are read there, by the names the tools use.
json JsonDescription(const fs::path& file) {
    const Utf16Path path = Utf16Path(file);
    uint32_t length = 0;
    // The first call has no buffer and only asks for the length. The second gets one byte more
    // than that, and the text is then cut to the length the second call reports.
    zan_DescribeJson(path.z(), nullptr, 0, &length);
    std::string text(length + 1, '\0');
    uint32_t written = 0;
    zan_DescribeJson(path.z(), text.data(), static_cast<uint32_t>(text.size()), &written);
    text.resize(written);
    // Text that does not parse gives a discarded value instead of an exception. Get() reads any
    // name in it as null, so the failures show up field by field.
    return json::parse(text, nullptr, /*allow_exceptions=*/false);
}

// A flag the description leaves out reads as false, as the tools' dispositions do.
json Flag(const json& object, const char* name) { return json(Get(object, name).is_boolean() && object[name].get<bool>()); }

// The facts of one stream in the description against the tool's: language,
// default and forced, and for video rotation (none is 0), bit depth and colour.
void CheckStreamFacts(Checker& check, const std::string& at, const json& mine, const json& tool, uint32_t kind) {
    const json text = Get(mine, "language");
    check.Text(at + ".language", text.is_string() ? std::optional<std::string>(text.get<std::string>()) : std::nullopt,
               Get(tool, "language"));
    for (const char* flag : {"default", "forced"}) {
        // Both sides always have a value here, so a flag that is set on one side and left out on
        // the other is a mismatch.
        check.Number(at + "." + flag, Flag(mine, flag).get<bool>() ? 1 : 0, json(Flag(tool, flag).get<bool>() ? 1 : 0));
    }
    if (kind != ZAN_STREAM_VIDEO) return;
    const json rotation = Get(mine, "rotation");
    const json toolRotation = Get(tool, "rotation");
    // No rotation counts as 0 on both sides, so this is compared for each video stream. A library
    // that turns a picture the tool leaves upright is caught.
    check.Number(at + ".rotation", rotation.is_number() ? rotation.get<double>() : 0.0,
                 toolRotation.is_null() ? json(0) : toolRotation);
    const json depth = Get(mine, "bit_depth");
    // Here a missing value stays missing: if the tool gives no bit depth, the library's is not
    // compared. The colour names below go through Text, where the tool's silence means the library
    // must be silent too.
    check.Number(at + ".bit_depth", depth.is_number() ? std::optional<double>(depth.get<double>()) : std::nullopt,
                 Get(tool, "bit_depth"));
    for (const char* name : {"color_primaries", "color_transfer", "color_matrix", "color_range"}) {
        const json value = Get(mine, name);
        check.Text(at + "." + name, value.is_string() ? std::optional<std::string>(value.get<std::string>()) : std::nullopt,
                   Get(tool, name));
    }
}

// Subtitle tracks and chapters of the description against the tool's lists.
void CheckLists(Checker& check, const json& entry, const json& mine) {
    // One row per list: its name in both JSON documents, the text fields to compare, and a number
    // field or null for none. Another text field to compare needs only its name in the row.
    const struct {
        const char* list;
        std::vector<const char*> texts;
        const char* number;
    } lists[] = {{"subtitles", {"codec_name", "language"}, nullptr}, {"chapters", {"title"}, "start_ms"}};
    for (const auto& l : lists) {
        const json tool = Get(entry, l.list).is_array() ? entry[l.list] : json::array();
        const json ours = Get(mine, l.list).is_array() ? mine[l.list] : json::array();
        const std::string name = l.list;
        check.Number(name + ".count", static_cast<double>(ours.size()), static_cast<double>(tool.size()));
        // A difference in length is already reported by the count above. Only entries that both
        // lists have are compared, in order, so one extra entry at the front shifts all the
        // others.
        for (size_t i = 0; i < ours.size() && i < tool.size(); ++i) {
            const std::string at = name + "[" + std::to_string(i) + "]";
            for (const char* field : l.texts) {
                const json v = Get(ours[i], field);
                check.Text(at + "." + field, v.is_string() ? std::optional<std::string>(v.get<std::string>()) : std::nullopt,
                           Get(tool[i], field));
            }
            if (l.number != nullptr) check.Number(at + "." + l.number, Get(ours[i], l.number).get<double>(), Get(tool[i], l.number));
            if (name == "subtitles") {
                check.Number(at + ".forced", Flag(ours[i], "forced").get<bool>() ? 1 : 0,
                             json(Flag(tool[i], "forced").get<bool>() ? 1 : 0));
            }
        }
    }
}

// The StreamInfo and StreamFormat records of a stream tell the same,
// except the bit rate, which StreamInfo leaves 0 in most families.
bool SameRecords(const Record& r, uint32_t kind) {
    // The kind decides whether the video or the audio fields are compared, so records of different
    // kinds are rejected before any field is read.
    if (r.info.kind != r.format.kind) return false;
    if (kind == ZAN_STREAM_VIDEO) {
        const ZanVideoFormat& a = r.info.format.video;
        const ZanVideoFormat& b = r.format.format.video;
        return a.blockSize == b.blockSize && a.width == b.width && a.height == b.height && a.aspectX == b.aspectX &&
               a.aspectY == b.aspectY && a.frameRate == b.frameRate;
    }
    const ZanAudioFormat& a = r.info.format.audio;
    const ZanAudioFormat& b = r.format.format.audio;
    return a.formatTag == b.formatTag && a.channels == b.channels && a.samplesPerSec == b.samplesPerSec &&
           a.avgBytesPerSec == b.avgBytesPerSec && a.blockAlign == b.blockAlign && a.bitsPerSample == b.bitsPerSample;
}

void CheckStreams(Checker& check, const Expectations& e, const Described& d, const json& description,
                  const char* kindName, uint32_t kind) {
    // The tool's streams of this kind, in file order. They are paired with the library's by
    // position: the second audio record is checked against the second audio stream, whatever lies
    // between them.
    std::vector<json> tool;
    for (const json& s : e.entry()["streams"]) {
        if (s["kind"] == kindName) tool.push_back(s);
    }
    const std::vector<Record> records = RecordsOfKind(d, kind);
    const std::string kindField = kindName;
    check.Number(kindField + ".count", static_cast<double>(records.size()), static_cast<double>(tool.size()));
    const json library = Get(Get(e.entry(), "library"), "streams");
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string at = kindField + "[" + std::to_string(i) + "]";
        // A record the tool has no partner for is checked against an empty object. Its numbers
        // then go unchecked, while its texts must be absent; the count above has already failed.
        const json t = i < tool.size() ? tool[i] : json::object();
        const Record& r = records[i];
        check.Number(at + ".codec_id", r.format.codecId, Get(t, "codec_id"));
        if (!SameRecords(r, kind)) check.Fail(at, "stream info and stream format records that differ", "the same fields");
        if (kind == ZAN_STREAM_VIDEO) {
            check.Number(at + ".width", r.format.format.video.width, Get(t, "width"));
            check.Number(at + ".height", r.format.format.video.height, Get(t, "height"));
            const double fps = r.format.format.video.frameRate;
            // A rate of 0 means the library knows none and is passed on as no value. If the tool
            // has a rate, the failure then says "nothing" instead of 0.
            check.Number(at + ".frame_rate", fps > 0 ? std::optional<double>(fps) : std::nullopt, Get(t, "frame_rate"), 1e-6);
        } else {
            check.Number(at + ".channels", r.format.format.audio.channels, Get(t, "channels"));
            check.Number(at + ".rate", r.format.format.audio.samplesPerSec, Get(t, "rate"));
        }
        const json streams = Get(description, "streams");
        // Looked up by the index over all streams, which takes the description to list them in the
        // same order as the records. If the list is too short, an empty object stands in and its
        // facts read as missing.
        const json described = streams.is_array() && r.index < streams.size() ? streams[r.index] : json::object();
        CheckStreamFacts(check, at, described, t, kind);
        // Facts only this library reports, as they stand.
        const json mine = Get(library, at.c_str());
        if (!mine.is_object()) continue;
        const auto& v = r.format.format.video;
        const auto& a = r.format.format.audio;
        // All the values that a "library" block may name for this kind. Only those the block does
        // name are compared, so a file's entry can list just the facts that matter for it. The
        // names with "info_" come from the StreamInfo record, the others from StreamFormat.
        const std::map<std::string, double> fields =
            kind == ZAN_STREAM_VIDEO
                ? std::map<std::string, double>{{"bit_rate", v.bitRate}, {"aspect_x", v.aspectX}, {"aspect_y", v.aspectY},
                                                {"block_size", v.blockSize}, {"info_frame_rate", r.info.format.video.frameRate},
                                                {"info_bit_rate", r.info.format.video.bitRate}}
                : std::map<std::string, double>{{"bit_rate", a.bitRate}, {"format_tag", a.formatTag},
                                                {"avg_bytes_per_sec", a.avgBytesPerSec}, {"block_align", a.blockAlign},
                                                {"bits_per_sample", a.bitsPerSample}, {"info_bit_rate", r.info.format.audio.bitRate}};
        for (const auto& [name, value] : mine.items()) {
            if (name == "codec_name") {
                check.Text(at + ".codec_name", CodecName(r.info), value);
            } else if (fields.count(name)) {
                check.Number(at + "." + name, fields.at(name), value, 1e-3);
            } else {
                // A name outside the map fails, so a misspelt field in the oracle cannot pass
                // unnoticed.
                check.Fail(at + "." + name, "-", "a stream field the test knows");
            }
        }
    }
}

void CheckAttributes(Checker& check, const json& attributes, const Described& d) {
    if (!attributes.is_object()) return;
    for (const auto& [name, want] : attributes.items()) {
        const auto k = Keys().find(name);
        if (k == Keys().end()) {
            check.Fail(name, "-", "a key of the header");
            continue;
        }
        const uint32_t key = k->second.key;
        // A null in the oracle demands that the key is absent. A key the oracle does not list is
        // not looked at here.
        if (want.is_null()) {
            if (d.Has(key)) check.Fail(name, "a value", "nothing");
            continue;
        }
        // The type the library reports picks the getter below, so the value is read as what it was
        // stored as.
        const auto type = d.Type(key);
        if (!type) {
            check.Fail(name, "nothing", want.dump());
            continue;
        }
        switch (*type) {
            case ZAN_ATTR_STRING: check.Text(name, d.Text(key), want); break;
            case ZAN_ATTR_U16: check.Number(name, d.U16(key), want); break;
            case ZAN_ATTR_BOOL:
            case ZAN_ATTR_U32:
                if (key == ZAN_KeyCreationTime || key == ZAN_KeyModificationTime) {
                    // Written in the oracle in UTC; the library reports local time.
                    check.Number(name, static_cast<double>(*d.U32(key)) - LocalShiftSeconds(), want);
                } else {
                    check.Number(name, d.U32(key), want);
                }
                break;
            // Compared as a double, which holds whole numbers exactly up to 2^53.
            case ZAN_ATTR_U64: check.Number(name, static_cast<double>(d.U64(key).value_or(0)), want); break;
            case ZAN_ATTR_DOUBLE: check.Number(name, d.Double(key), want, 1e-6); break;
            case ZAN_ATTR_BLOB: {
                // {"hex": all the bytes}, {"size": n, "starts": the first
                // bytes in hex}, or a text for bytes that spell one.
                const std::vector<uint8_t> bytes = d.Blob(key).value_or(std::vector<uint8_t>{});
                bool same = false;
                if (want.is_object() && want.contains("hex")) {
                    // The "hex" form must match the whole value, length included.
                    same = bytes == FromHex(want["hex"].get<std::string>());
                } else if (want.is_object()) {
                    const std::vector<uint8_t> start = FromHex(want.value("starts", std::string()));
                    // The sizes are tested before std::equal, which reads as many bytes from the
                    // value as "starts" has. Without "starts" the size alone is compared.
                    same = bytes.size() == want.at("size").get<size_t>() && bytes.size() >= start.size() &&
                           std::equal(start.begin(), start.end(), bytes.begin());
                } else {
                    same =
                        bytes == std::vector<uint8_t>(want.get<std::string>().begin(), want.get<std::string>().end());
                }
                // Blobs are compared here and not through Expectations, so an entry under
                // "differences" for such a key would be reported as unused.
                if (!same) check.Fail(name, std::to_string(bytes.size()) + " other bytes", want.dump());
                break;
            }
            default: check.Fail(name, "type " + std::to_string(*type), want.dump());
        }
    }
}

// Latitude, longitude and altitude of ISO 6709 text ("+48.85770-002.29500+35.0/");
// none for other text.
std::optional<std::vector<double>> Iso6709(const std::optional<std::string>& text) {
    // An empty text is ruled out before back() is called, which needs at least one character.
    if (!text || text->empty() || text->back() != '/') return std::nullopt;
    std::vector<double> values;
    size_t at = 0;
    while (at + 1 < text->size() && ((*text)[at] == '+' || (*text)[at] == '-')) {
        size_t end = at + 1;
        while (end < text->size() && (std::isdigit(static_cast<unsigned char>((*text)[end])) || (*text)[end] == '.')) ++end;
        values.push_back(std::stod(text->substr(at, end - at)));
        at = end;
    }
    // Accepts the text only if it has two or more numbers and the loop stopped right at the
    // closing slash. "+48.8/" has one number and gives none; "+48.85770-002.29500+35.0/" gives
    // 48.8577, -2.295 and 35.
    if (values.size() < 2 || at + 1 != text->size()) return std::nullopt;
    return values;
}

// The Exif facts of a picture against exiftool's: each one the tool does
// not give the library must not report either.
void CheckCapture(Checker& check, const Expectations& e, const Described& d) {
    if (!e.entry().contains("capture")) return;
    const json& c = e.entry()["capture"];
    check.Text("capture.date_original", d.Text(ZAN_KeyDateOriginal), Get(c, "date_original"));
    check.Text("capture.make", d.Text(ZAN_KeyMake), Get(c, "make"));
    check.Text("capture.model", d.Text(ZAN_KeyModel), Get(c, "model"));
    const std::optional<uint32_t> orientation = d.U32(ZAN_KeyOrientation);
    // Number would skip the field when the tool is silent, so the demand for silence is made here.
    // If a difference is listed, the other branch runs instead, which applies it and marks it as
    // used.
    if (Get(c, "orientation").is_null() && !e.Differs("capture.orientation")) {
        if (orientation) check.Fail("capture.orientation", std::to_string(*orientation), "nothing");
    } else {
        check.Number("capture.orientation", orientation, Get(c, "orientation"));
    }
    const json location = Get(c, "location");
    const std::optional<std::string> text = d.Text(ZAN_KeyLocation);
    if (location.is_null() && !e.Differs("capture.location")) {
        if (text) check.Fail("capture.location", *text, "nothing");
        return;
    }
    // Unlike the text of tags.location, this expectation is an object with latitude, longitude and
    // altitude. A difference may replace it as a whole or be null for no position.
    const std::optional<json> want = e.Value("capture.location", location);
    const auto got = Iso6709(text);
    if (!want || want->is_null()) {
        if (text) check.Fail("capture.location", *text, "nothing");
        return;
    }
    if (!got) {
        check.Fail("capture.location", text ? *text : "nothing", want->dump());
        return;
    }
    const char* names[] = {"latitude", "longitude", "altitude"};
    for (size_t i = 0; i < 3; ++i) {
        const json wanted = Get(*want, names[i]);
        const std::optional<double> reported = i < got->size() ? std::optional<double>((*got)[i]) : std::nullopt;
        // Each part is judged alone. If the tool gives no altitude, a third number in the
        // library's text is a failure, even when latitude and longitude agree.
        if (wanted.is_null()) {
            if (reported) check.Fail(std::string("capture.location.") + names[i], std::to_string(*reported), "nothing");
        } else if (!reported || std::fabs(*reported - wanted.get<double>()) > 1e-4) {
            check.Fail(std::string("capture.location.") + names[i], reported ? std::to_string(*reported) : "nothing", wanted.dump());
        }
    }
}

class MediaOracle : public ::testing::TestWithParam<std::string> {};

TEST_P(MediaOracle, AgreesWithTheTools) {
    const std::string& rel = GetParam();
    // The parameter is one of the keys of Files(), so the entry exists. The reference points into
    // the static oracle and outlives e and check, which both hold on to it.
    const json& entry = Files()[rel];
    const Expectations e(entry);
    Checker check(rel, e);
    const Described d = Describe(MediaFile(rel));

    check.Number("code", d.code, entry["code"]);
    // The type check alone (extension and content) names the same code.
    check.Number("check", zan_CheckMediaType(Utf16Path(MediaFile(rel)).z()), e.Value("code", entry["code"]).value_or(json()));
    // An object is expected whenever the code is not 0, unless a difference says otherwise. That
    // is needed for files that are given a code by their extension but yield no object, as noise
    // named .flv does with code 519.
    const bool object = e.Value("object", entry["code"] != 0).value_or(json(false)).get<bool>();
    if (d.ok() != object) check.Fail("object", d.ok() ? "an object" : "no object", object ? "an object" : "none");
    if (!d.ok()) {
        // Without an object nothing more can be compared. Differences for later fields would have
        // no effect, so they are reported too.
        for (const std::string& field : e.Unused()) check.Fail(field, "-", "a field this file's check compares");
        return;
    }

    const json duration = Get(entry, "duration_ms");
    const uint32_t ms = d.Duration();
    // No duration from the tool means the library must report 0, and no tolerance in the entry
    // means an exact match.
    check.Number("duration_ms", ms, duration.is_null() ? json(0) : duration,
                 Get(entry, "duration_tolerance_ms").is_null() ? 0 : entry["duration_tolerance_ms"].get<double>());
    if (d.attributes()->GetDurationMs() != ms) check.Fail("GetDurationMs", std::to_string(d.attributes()->GetDurationMs()), std::to_string(ms));
    if (d.attributes()->GetFormatCount() != d.StreamCount()) check.Fail("GetFormatCount", std::to_string(d.attributes()->GetFormatCount()), std::to_string(d.StreamCount()));
    // One past the last record is refused, not read.
    ZanStreamInfo past{};
    // The count itself is the first index out of range: with two streams, 0 and 1 are valid and 2
    // must be refused.
    if (const uint32_t r = static_cast<uint32_t>(d.media()->GetStreamInfo(d.StreamCount(), &past)); r != ZAN_E_INVALIDARG) {
        check.Fail("GetStreamInfo(count)", "result " + std::to_string(r), "ZAN_E_INVALIDARG");
    }
    const json library = Get(entry, "library");
    // A duration checked exactly, where a tool's tolerance would be loose.
    if (!Get(library, "duration_ms").is_null()) check.Number("library.duration_ms", ms, library["duration_ms"]);
    // The records' kinds in order ("video,audio"), against the tool's.
    std::string order, toolOrder;
    // CheckStreams pairs streams within one kind and would not notice audio listed before video.
    // Joining the kinds, as in "video,audio", checks the order across kinds. A file without
    // streams compares two empty texts.
    for (uint32_t i = 0; i < d.StreamCount(); ++i) order += (i ? "," : "") + std::string(d.Stream(i).kind == ZAN_STREAM_VIDEO ? "video" : "audio");
    for (const json& s : entry["streams"]) toolOrder += (toolOrder.empty() ? "" : ",") + s["kind"].get<std::string>();
    check.Text("order", order, toolOrder);
    check.Number("KeyMediaType", d.U32(ZAN_KeyMediaType), e.Value("code", entry["code"]).value_or(json()));
    const json description = JsonDescription(MediaFile(rel));
    CheckStreams(check, e, d, description, "video", ZAN_STREAM_VIDEO);
    CheckStreams(check, e, d, description, "audio", ZAN_STREAM_AUDIO);
    CheckLists(check, entry, description);

    using TagKey = std::pair<const char*, uint32_t>;
    for (const auto& [tag, key] : {TagKey{"title", ZAN_KeyTitle}, TagKey{"artist", ZAN_KeyArtist},
                                   TagKey{"album", ZAN_KeyAlbum}, TagKey{"genre", ZAN_KeyGenre},
                                   TagKey{"album_artist", ZAN_KeyAlbumArtist}, TagKey{"composer", ZAN_KeyComposer},
                                   TagKey{"date", ZAN_KeyDate}, TagKey{"comment", ZAN_KeyComment},
                                   TagKey{"encoder", ZAN_KeyEncoder}}) {
        // Text makes the tool's silence binding, so a tag that only the library reports fails
        // unless a difference lists it.
        check.Text(std::string("tags.") + tag, d.Text(key), Get(entry["tags"], tag));
    }
    for (const auto& [tag, key] : {TagKey{"track", ZAN_KeyTrackNumber}, TagKey{"track_total", ZAN_KeyTrackTotal},
                                   TagKey{"disc", ZAN_KeyDiscNumber}, TagKey{"disc_total", ZAN_KeyDiscTotal},
                                   TagKey{"compilation", ZAN_KeyCompilation}}) {
        json tool = Get(entry["tags"], tag);
        // The tool gives the compilation flag as true or false, the library as a number. Number
        // reads its expectation as a double, and a JSON boolean would throw there.
        if (tool.is_boolean()) tool = tool.get<bool>() ? 1 : 0;
        const std::optional<uint32_t> value = d.U32(key);
        const std::string field = std::string("tags.") + tag;
        // As with the orientation, a number the tool does not have must not be reported by the
        // library, unless a difference allows it.
        if (tool.is_null() && !e.Differs(field)) {
            if (value) check.Fail(field, std::to_string(*value), "nothing");
            continue;
        }
        check.Number(field, value ? std::optional<double>(*value) : std::nullopt, tool);
    }
    // A picture's position is its capture's (CheckCapture).
    if (!entry.contains("capture")) check.Location("tags.location", d.Text(ZAN_KeyLocation), Get(entry["tags"], "location"));
    const std::optional<uint32_t> created = d.U32(ZAN_KeyCreationTime);
    if (!Get(entry, "creation_time").is_null() || e.Differs("creation_time")) {
        // The shift is a signed 64-bit value, so the subtraction is done in that type and cannot
        // wrap around as it could in uint32_t.
        check.Number("creation_time",
                     created ? std::optional<double>(static_cast<double>(*created - LocalShiftSeconds())) : std::nullopt,
                     Get(entry, "creation_time"));
    }
    CheckCapture(check, e, d);
    CheckAttributes(check, Get(library, "attributes"), d);
    // Must stay last: a check added below this loop would find its differences already reported as
    // unused.
    for (const std::string& field : e.Unused()) check.Fail(field, "-", "a field this file's check compares");
}

// Supplies the test parameters. With no readable oracle the list is empty and no file is tested,
// which is why the test at the end checks the oracle itself.
std::vector<std::string> OracleFiles() {
    std::vector<std::string> names;
    for (const auto& [name, entry] : Files().items()) names.push_back(name);
    return names;
}

// gtest allows only letters, digits and underscores in these names, so "mp4/opus.mp4" becomes
// "mp4_opus_mp4". Two paths that differ only in punctuation would get the same name, which gtest
// refuses.
INSTANTIATE_TEST_SUITE_P(Files, MediaOracle, ::testing::ValuesIn(OracleFiles()), [](const auto& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
});

// Adding a file is: the file, its command in tests/media/README.md, and
// make_expected.py run again.
TEST(MediaOracleFile, HoldsEveryMediaFileAndNoOther) {
    // Stops here if the oracle cannot be read; otherwise each media file would fail below for want
    // of an entry and hide the real cause.
    ASSERT_TRUE(Oracle().is_object()) << "tests/media/expected.json is missing or not JSON";
    std::set<std::string> listed;
    for (const auto& [name, entry] : Files().items()) listed.insert(name);
    for (const fs::path& file : MediaFiles(MediaDir())) {
        const std::string rel = Relative(file);
        // erase() both tests and ticks off: it returns 1 if the file had an entry and 0 if not.
        // What is left in the set afterwards are entries without a file.
        EXPECT_EQ(listed.erase(rel), 1u) << rel << " has no entry: run tests/media/tools/make_expected.py";
    }
    for (const std::string& gone : listed) ADD_FAILURE() << gone << " is in the oracle but not in tests/media";
}

}  // namespace
}  // namespace zantest
