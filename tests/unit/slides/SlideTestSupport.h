// Builders of presentations for the tests: presentation.xml, a zip package
// around it (written with libzip), and the records of a binary
// presentation's "PowerPoint Document" stream.
#pragma once

#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "unit/picture/PictureTestSupport.h"
#include "common/TestSupport.h"

namespace zantest {

inline std::string PresentationXml(uint64_t cx, uint64_t cy, uint32_t slides, const std::string& prefix = "p") {
    const std::string p = prefix + ":";
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<" + p +
                      "presentation xmlns:" + prefix +
                      "=\"http://schemas.openxmlformats.org/presentationml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
    xml += "<" + p + "sldMasterIdLst><" + p + "sldMasterId id=\"2147483648\" r:id=\"rId1\"/></" + p + "sldMasterIdLst>";
    xml += "<" + p + "sldIdLst>";
    for (uint32_t i = 0; i < slides; ++i) {
        xml += "<" + p + "sldId id=\"" + std::to_string(256 + i) + "\" r:id=\"rId" + std::to_string(i + 2) + "\"/>";
    }
    xml += "</" + p + "sldIdLst><" + p + "sldSz cx=\"" + std::to_string(cx) + "\" cy=\"" + std::to_string(cy) +
           "\"/><" + p + "notesSz cx=\"6858000\" cy=\"9144000\"/></" + p + "presentation>";
    return xml;
}

// A zip archive written with libzip: parts by name, deflated unless stored
// is set, optionally encrypted with a password.
class ZipWriter {
public:
    ZipWriter& Part(std::string name, std::string data) {
        parts_.emplace_back(std::move(name), std::move(data));
        return *this;
    }
    ZipWriter& Password(std::string password) {
        password_ = std::move(password);
        return *this;
    }
    bool Write(const std::filesystem::path& path) const {
        int error = 0;
        zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (archive == nullptr) return false;
        for (const auto& [name, data] : parts_) {
            zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
            const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
            if (index < 0) {
                zip_source_free(source);
                zip_discard(archive);
                return false;
            }
            // AES needs a crypto back end, which a libzip built without one
            // (the static Windows build) lacks; traditional encryption is
            // always there.
            const zip_uint16_t method =
                zip_encryption_method_supported(ZIP_EM_AES_256, 1) ? ZIP_EM_AES_256 : ZIP_EM_TRAD_PKWARE;
            if (!password_.empty() &&
                zip_file_set_encryption(archive, static_cast<zip_uint64_t>(index), method, password_.c_str()) != 0) {
                zip_discard(archive);
                return false;
            }
        }
        return zip_close(archive) == 0;
    }

private:
    std::vector<std::pair<std::string, std::string>> parts_;
    std::string password_;
};

// The parts of a minimal package around presentation.xml.
inline ZipWriter PresentationPackage(const std::string& presentationXml) {
    ZipWriter zip;
    zip.Part("[Content_Types].xml",
             "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
             "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"application/"
             "vnd.openxmlformats-officedocument.presentationml.presentation.main+xml\"/></Types>")
        .Part("_rels/.rels",
              "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
              "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
              "2006/relationships/officeDocument\" Target=\"ppt/presentation.xml\"/></Relationships>")
        .Part("ppt/presentation.xml", presentationXml);
    return zip;
}

// One record of a binary presentation: version, instance, type, body.
inline Bytes PptRecord(uint16_t version, uint16_t instance, uint16_t type, const Bytes& body) {
    Bytes r;
    r.LE16(static_cast<uint16_t>(version | (instance << 4))).LE16(type).LE32(static_cast<uint32_t>(body.size()));
    return r.Append(body);
}

// A "PowerPoint Document" stream: a document container with the slide
// size in master units and slides slide persist atoms, after a record that
// is not a document container.
inline Bytes PowerPointDocument(int32_t x, int32_t y, uint32_t slides) {
    Bytes atom;
    atom.LE32(static_cast<uint32_t>(x)).LE32(static_cast<uint32_t>(y)).LE32(5760).LE32(7680);  // slide, notes size
    atom.LE32(1).LE32(2).LE32(0).LE32(0).LE16(1).LE16(0).U8(0).U8(0).U8(0).U8(1);
    Bytes slideList, masterList;
    for (uint32_t i = 0; i < slides; ++i) {
        slideList.Append(PptRecord(0, 0, 1011, Bytes().LE32(i + 4).LE32(4).LE32(0).LE32(256 + i).LE32(0)));
    }
    masterList.Append(PptRecord(0, 0, 1011, Bytes().LE32(2).LE32(0).LE32(0).LE32(0x80000000u).LE32(0)));
    Bytes document;
    document.Append(PptRecord(1, 0, 1001, atom))
        .Append(PptRecord(0xF, 1, 4080, masterList))
        .Append(PptRecord(0xF, 0, 4080, slideList))
        .Append(PptRecord(0, 0, 1002, Bytes()));  // end of the document
    Bytes stream;
    stream.Append(PptRecord(0, 0, 4086, Bytes().Text("xx")));  // something before it
    return stream.Append(PptRecord(0xF, 0, 1000, document));
}

// A compound file (version 3) of one stream of 4096 bytes or more in the
// root, laid out as FAT sectors, one directory sector, the stream's
// sectors; for streams larger than the shared builder's single FAT sector
// covers. FAT sectors are listed in the header only (at most 109).
inline Bytes LargeCompoundFile(std::u16string_view name, const Bytes& stream) {
    constexpr uint32_t kEnd = 0xFFFFFFFEu, kFree = 0xFFFFFFFFu, kFatMark = 0xFFFFFFFDu;
    const uint32_t streamSectors = static_cast<uint32_t>((stream.size() + 511) / 512);
    uint32_t fatSectors = 1;
    while (fatSectors * 128 < fatSectors + 1 + streamSectors) ++fatSectors;
    const uint32_t directory = fatSectors, first = fatSectors + 1;
    Bytes file;
    file.U8(0xD0).U8(0xCF).U8(0x11).U8(0xE0).U8(0xA1).U8(0xB1).U8(0x1A).U8(0xE1).Zeros(16);
    file.LE16(0x3E).LE16(3).LE16(0xFFFE).LE16(9).LE16(6).Zeros(6);
    file.LE32(0).LE32(fatSectors).LE32(directory).LE32(0).LE32(4096).LE32(kEnd).LE32(0).LE32(kEnd).LE32(0);
    for (uint32_t i = 0; i < 109; ++i) file.LE32(i < fatSectors ? i : kFree);
    std::vector<uint32_t> fat(fatSectors * 128, kFree);
    for (uint32_t i = 0; i < fatSectors; ++i) fat[i] = kFatMark;
    fat[directory] = kEnd;
    for (uint32_t i = 0; i < streamSectors; ++i) fat[first + i] = i + 1 < streamSectors ? first + i + 1 : kEnd;
    for (uint32_t v : fat) file.LE32(v);
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    file.Append(CompoundEntry(u"Root Entry", 5, kNone, kNone, 1, kEnd, 0));
    file.Append(CompoundEntry(name, 2, kNone, kNone, kNone, first, stream.size()));
    file.Append(CompoundEntry(u"", 0, kNone, kNone, kNone, 0, 0)).Append(CompoundEntry(u"", 0, kNone, kNone, kNone, 0, 0));
    file.Append(stream).Zeros(size_t{streamSectors} * 512 - stream.size());
    return file;
}

inline Bytes BinaryPresentation(const Bytes& powerPointDocument) {
    if (powerPointDocument.size() >= 4096) return LargeCompoundFile(u"PowerPoint Document", powerPointDocument);
    return CompoundFileBuilder()
        .Stream(u"", u"Current User", Bytes().Zeros(32))
        .Stream(u"", u"PowerPoint Document", powerPointDocument)
        .Build();
}

}  // namespace zantest
