/*
 * Finds the class of a compression code by going through a small table until a row matches.
 */
#include "parsers/avi/VideoClass.h"

#include "platform/Text.h"

namespace zan::avi {
namespace {

struct ClassRow {
    const char16_t* code;
    VideoClass videoClass;
};

// One spelling per code is enough because the lookup ignores case.
constexpr ClassRow kClasses[] = {
    {u"dvsd", kClassDv}, {u"dvhd", kClassDv}, {u"dvld", kClassDv},
    {u"DX50", kClassMpeg4}, {u"DX40", kClassMpeg4}, {u"divx", kClassMpeg4}, {u"div3", kClassMpeg4},
    {u"xvid", kClassMpeg4}, {u"mpg4", kClassMpeg4}, {u"mp4v", kClassMpeg4}, {u"mp42", kClassMpeg4},
    {u"MJPG", kClassMjpeg},
};

}  // namespace

uint32_t ClassifyVideoFourcc(std::u16string_view fourccText) {
    for (const ClassRow& row : kClasses) {
        if (EqualsNoCase(fourccText, row.code)) return row.videoClass;
    }
    // No VideoClass has the value 0, so it cannot be mistaken for a class.
    return 0;
}

}  // namespace zan::avi
