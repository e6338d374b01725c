/*
 * Reads the slide size and slide count of a presentation package by letting libzip open the
 * archive through callbacks over a ByteView, inflating one part into memory and walking its XML.
 * ReadPackageDeck drives the steps: ViewZipSource answers libzip's reads and seeks,
 * InflatePresentationPart fills a bounded buffer, and ParsePresentationXml turns that buffer into
 * a SlideDeck. The view object must outlive the archive, because libzip calls back into it until
 * the archive is discarded. The deck is written only after the slide size has passed its checks.
 */
#include "plugins/SlideIngest/PresentationPackage.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <pugixml.hpp>
#include <string_view>
#include <vector>

namespace zan::ingest {
namespace {

constexpr char kPresentationPart[] = "ppt/presentation.xml";
constexpr uint64_t kEmuPerPixel = 914400 / 96;  // 9525
// A slide side of more than this many pixels is not a real slide (the
// format allows 56 inches, 5376 pixels).
constexpr int64_t kMaxSideEmu = int64_t{1} << 40;

// A libzip source over a bounded view of the file: every read of the
// archive goes through the view, so none leaves the file.
class ViewZipSource {
public:
    explicit ViewZipSource(ByteView file) : file_(file) { zip_error_init(&error_); }
    ~ViewZipSource() { zip_error_fini(&error_); }

    // libzip passes back as self the pointer given to zip_source_function_create, so that pointer
    // must be the ViewZipSource itself.
    static zip_int64_t Callback(void* self, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        return static_cast<ViewZipSource*>(self)->Run(data, length, command);
    }

private:
    zip_int64_t Run(void* data, zip_uint64_t length, zip_source_cmd_t command) {
        switch (command) {
            case ZIP_SOURCE_OPEN:
                position_ = 0;
                return 0;
            case ZIP_SOURCE_READ: return Read(data, length);
            case ZIP_SOURCE_CLOSE: return 0;
            // The object lives on ReadPackageDeck's stack, so there is nothing to release when
            // libzip drops the source.
            case ZIP_SOURCE_FREE: return 0;
            case ZIP_SOURCE_STAT: {
                if (length < sizeof(zip_stat_t)) return Fail(ZIP_ER_INVAL);
                auto* st = static_cast<zip_stat_t*>(data);
                zip_stat_init(st);
                st->size = file_.Size();
                st->valid |= ZIP_STAT_SIZE;
                return sizeof(zip_stat_t);
            }
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&error_, data, length);
            case ZIP_SOURCE_SEEK: {
                // libzip packs the offset and its origin into data; the helper resolves them
                // against the current position and the file size. A target outside the file gives
                // -1 and leaves position_ as it was.
                const zip_int64_t to = zip_source_seek_compute_offset(
                    static_cast<zip_uint64_t>(position_), file_.Size(), data, length, &error_);
                if (to < 0) return -1;
                position_ = static_cast<uint64_t>(to);
                return 0;
            }
            case ZIP_SOURCE_TELL: return static_cast<zip_int64_t>(position_);
            // The list names reading and seeking but no write command, which makes this a
            // read-only seekable source; -1 ends the argument list.
            case ZIP_SOURCE_SUPPORTS:
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                      ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
            default: return Fail(ZIP_ER_OPNOTSUPP);
        }
    }

    zip_int64_t Read(void* data, zip_uint64_t length) {
        if (position_ >= file_.Size()) return 0;
        // One call delivers at most 1 GiB, so n fits even a 32-bit size_t. position_ moves by the
        // bytes delivered, and the next call goes on from there.
        const uint64_t n = std::min<uint64_t>({length, file_.Size() - position_, uint64_t{1} << 30});
        ByteView v = file_;
        v.Seek(file_.Begin() + position_);
        const size_t got = v.ReadSome(data, static_cast<size_t>(n));
        // Zero bytes before the end must be reported as an error, since a plain 0 would tell
        // libzip that the data had ended normally.
        if (got == 0 && n != 0) return Fail(ZIP_ER_READ);
        position_ += got;
        return static_cast<zip_int64_t>(got);
    }

    zip_int64_t Fail(int code) {
        zip_error_set(&error_, code, 0);
        return -1;
    }

    ByteView file_;
    uint64_t position_ = 0;
    zip_error_t error_;
};

struct ArchiveCloser {
    // Discarding closes the archive without writing anything back, and releases the source the
    // archive took over.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct EntryCloser {
    void operator()(zip_file_t* entry) const { zip_fclose(entry); }
};

// The inflated presentation part, or false when it is missing, encrypted,
// damaged or larger than the cap.
bool InflatePresentationPart(zip_t* archive, std::vector<char>* xml) {
    const zip_int64_t index = zip_name_locate(archive, kPresentationPart, ZIP_FL_NOCASE);
    if (index < 0) return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0) return false;
    if ((st.valid & ZIP_STAT_SIZE) != 0 && st.size > kMaxPresentationXml) return false;
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) != 0 && st.encryption_method != ZIP_EM_NONE) return false;
    std::unique_ptr<zip_file_t, EntryCloser> entry(zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0));
    if (!entry) return false;
    // The stated size may lie: read at most one byte past the cap.
    const size_t stated = (st.valid & ZIP_STAT_SIZE) != 0 ? static_cast<size_t>(st.size) : 0;
    // The byte beyond the stated size lets the loop meet the end of the part without growing the
    // buffer: a part of 10000 bytes gets 10001. With no stated size the buffer starts at 4096 and
    // doubles as it fills, up to the cap plus one. Filling that last byte proves the part too
    // large.
    xml->resize(std::min(kMaxPresentationXml + 1, std::max<size_t>(stated + 1, 4096)));
    size_t have = 0;
    while (have < xml->size()) {
        const zip_int64_t got = zip_fread(entry.get(), xml->data() + have, xml->size() - have);
        if (got < 0) return false;
        if (got == 0) break;
        have += static_cast<size_t>(got);
        if (have == xml->size() && have <= kMaxPresentationXml) {
            xml->resize(std::min(kMaxPresentationXml + 1, xml->size() * 2));
        }
    }
    if (have > kMaxPresentationXml) return false;
    xml->resize(have);
    return true;
}

std::string_view LocalName(const char* name) {
    const std::string_view n(name);
    const size_t colon = n.find(':');
    return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The first child element with this local name, whatever its prefix, so "p:sldSz" and "sldSz" both
// match. A null parent or no match gives a null node, which pugixml lets callers query without a
// check.
pugi::xml_node Child(pugi::xml_node parent, std::string_view localName) {
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling()) {
        if (c.type() == pugi::node_element && LocalName(c.name()) == localName) return c;
    }
    return {};
}

// Rounds to the nearest pixel: 9144000 EMU give 960, and anything below 4763 gives 0. The caller's
// limit of 2^40 EMU comes to about 115 million pixels, which fits the 32-bit result.
uint32_t EmuToPixels(int64_t emu) { return static_cast<uint32_t>((emu + kEmuPerPixel / 2) / kEmuPerPixel); }

}  // namespace

bool ParsePresentationXml(const char* xml, size_t size, SlideDeck* deck) {
    pugi::xml_document doc;
    // No DOCTYPE is processed: entities a document declares are not expanded.
    if (!doc.load_buffer(xml, size, pugi::parse_minimal)) return false;
    const pugi::xml_node root = doc.document_element();
    if (!root || LocalName(root.name()) != "presentation") return false;
    const pugi::xml_node slideSize = Child(root, "sldSz");
    // A missing sldSz element or attribute reads as 0 here and is refused by the range check
    // below.
    const int64_t cx = slideSize.attribute("cx").as_llong(0);
    const int64_t cy = slideSize.attribute("cy").as_llong(0);
    if (cx <= 0 || cy <= 0 || cx > kMaxSideEmu || cy > kMaxSideEmu) return false;
    uint32_t slides = 0;
    // A presentation without a slide list is still accepted, with a count of 0.
    for (pugi::xml_node id = Child(root, "sldIdLst").first_child(); id; id = id.next_sibling()) {
        if (id.type() == pugi::node_element && LocalName(id.name()) == "sldId") ++slides;
    }
    deck->width = EmuToPixels(cx);
    deck->height = EmuToPixels(cy);
    deck->slides = slides;
    return true;
}

bool ReadPackageDeck(ByteView file, SlideDeck* deck) {
    ViewZipSource view(file);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(&ViewZipSource::Callback, &view, &error);
    if (source == nullptr) {
        zip_error_fini(&error);
        return false;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    zip_error_fini(&error);
    // The archive owns the source only once the open has succeeded; after a failed open it must be
    // freed here.
    if (!archive) {
        zip_source_free(source);
        return false;
    }
    std::vector<char> xml;
    if (!InflatePresentationPart(archive.get(), &xml)) return false;
    return ParsePresentationXml(xml.data(), xml.size(), deck);
}

}  // namespace zan::ingest
