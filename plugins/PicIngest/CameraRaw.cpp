#include "plugins/PicIngest/CameraRaw.h"

#if defined(ZAN_HAVE_LIBRAW)

#include <libraw/libraw.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

namespace zan::ingest {
namespace {

// LibRaw reads through this stream, so every byte it asks for goes through
// the bounded view (and the file source's read window).
class ViewStream final : public LibRaw_abstract_datastream {
public:
    explicit ViewStream(ByteView file) : file_(file) {}

    int valid() override { return 1; }

    int read(void* ptr, size_t size, size_t count) override {
        if (size == 0 || count == 0) return 0;
        const size_t total = size * count;
        if (total / size != count) return 0;
        const size_t got = ReadBytes(ptr, total);
        return static_cast<int>(got / size);
    }

    int seek(INT64 offset, int whence) override {
        INT64 base = 0;
        if (whence == SEEK_CUR) base = static_cast<INT64>(position_);
        else if (whence == SEEK_END) base = static_cast<INT64>(file_.Size());
        else if (whence != SEEK_SET) return -1;
        const INT64 target = base + offset;
        if (target < 0) return -1;
        // Past the end is allowed, as with a file; reads there give nothing.
        position_ = static_cast<uint64_t>(target);
        return 0;
    }

    INT64 tell() override { return static_cast<INT64>(position_); }
    INT64 size() override { return static_cast<INT64>(file_.Size()); }

    int get_char() override {
        uint8_t c = 0;
        return ReadBytes(&c, 1) == 1 ? c : -1;
    }

    char* gets(char* str, int sz) override {
        if (str == nullptr || sz <= 0) return nullptr;
        int n = 0;
        while (n < sz - 1) {
            const int c = get_char();
            if (c < 0) break;
            str[n++] = static_cast<char>(c);
            if (c == '\n') break;
        }
        str[n] = '\0';
        return n > 0 ? str : nullptr;
    }

    // One number as fscanf would read it: LibRaw asks for "%d" and "%f".
    int scanf_one(const char* format, void* value) override {
        char text[32];
        int n = 0, c = get_char();
        while (c == ' ' || c == '\t' || c == '\n' || c == '\r') c = get_char();
        while (c >= 0 && n < static_cast<int>(sizeof text) - 1 && c != ' ' && c != '\t' && c != '\n' && c != '\r') {
            text[n++] = static_cast<char>(c);
            c = get_char();
        }
        text[n] = '\0';
        if (n == 0) return -1;
        return std::sscanf(text, format, value);
    }

    int eof() override { return position_ >= file_.Size(); }
    void* make_jas_stream() override { return nullptr; }

private:
    size_t ReadBytes(void* out, size_t n) {
        if (position_ >= file_.Size()) return 0;
        ByteView v(file_.Source(), file_.Begin() + position_, file_.End());
        const size_t got = v.ReadSome(out, n);
        position_ += got;
        return got;
    }

    ByteView file_;
    uint64_t position_ = 0;
};

}  // namespace

bool CameraRawSupported() { return true; }

bool ReadCameraRawSize(ByteView file, PictureSize* size) {
    // The stream outlives LibRaw's object, which keeps a pointer to it.
    ViewStream stream(file);
    // LibRaw's object is large (its metadata tables); it lives on the heap.
    std::unique_ptr<LibRaw> raw(new (std::nothrow) LibRaw(LIBRAW_OPTIONS_NONE));
    if (!raw) return false;
    int status = LIBRAW_UNSPECIFIED_ERROR;
    try {
        status = raw->open_datastream(&stream);
    } catch (...) {
        status = LIBRAW_UNSPECIFIED_ERROR;
    }
    if (status != LIBRAW_SUCCESS) return false;
    const uint32_t w = raw->imgdata.sizes.width;
    const uint32_t h = raw->imgdata.sizes.height;
    raw->recycle();
    if (w == 0 || h == 0) return false;
    size->width = w;
    size->height = h;
    return true;
}

}  // namespace zan::ingest

#else

namespace zan::ingest {

bool CameraRawSupported() { return false; }
bool ReadCameraRawSize(ByteView, PictureSize*) { return false; }

}  // namespace zan::ingest

#endif
