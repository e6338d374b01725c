/*
 * A minimal host of zanMediaInfo, in C: prints what one file is and holds.
 * The library is used only through its three exports and the lpVtbl tables
 * of zanMediaInfo.h, as any host application would.
 *
 *   zan_example_host FILE
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "zanMediaInfo.h"

/* UTF-16 text from the library, printed as UTF-8. */
static void print_utf16(const uint16_t* text) {
    for (; *text != 0; ++text) {
        uint32_t c = *text;
        if (c >= 0xD800 && c < 0xDC00 && text[1] >= 0xDC00 && text[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (uint32_t)(*++text - 0xDC00);
        }
        if (c < 0x80) {
            putchar((int)c);
        } else if (c < 0x800) {
            putchar((int)(0xC0 | (c >> 6)));
            putchar((int)(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            putchar((int)(0xE0 | (c >> 12)));
            putchar((int)(0x80 | ((c >> 6) & 0x3F)));
            putchar((int)(0x80 | (c & 0x3F)));
        } else {
            putchar((int)(0xF0 | (c >> 18)));
            putchar((int)(0x80 | ((c >> 12) & 0x3F)));
            putchar((int)(0x80 | ((c >> 6) & 0x3F)));
            putchar((int)(0x80 | (c & 0x3F)));
        }
    }
}

static int describe(const zan_char* path) {
    IMediaInfo* info = NULL;
    const int code = zan_GetMediaInfo(path, &info);
    printf("media type: %d\n", code);
    if (info == NULL) return code != 0 ? 0 : 1; /* known kind, but nothing parsed */

    uint32_t ms = 0;
    info->lpVtbl->GetDuration(info, &ms);
    printf("duration: %u ms\n", (unsigned)ms);

    uint32_t count = 0;
    info->lpVtbl->GetStreamCount(info, &count);
    for (uint32_t i = 0; i < count; ++i) {
        ZanStreamInfo stream;
        if (info->lpVtbl->GetStreamInfo(info, i, &stream) != ZAN_OK) continue;
        printf("stream %u: ", (unsigned)i);
        print_utf16(stream.codecName);
        if (stream.kind == ZAN_STREAM_AUDIO) {
            printf(", %u Hz, %u channels, %u bits\n", (unsigned)stream.format.audio.samplesPerSec,
                   (unsigned)stream.format.audio.channels, (unsigned)stream.format.audio.bitsPerSample);
        } else {
            printf(", %ux%u\n", (unsigned)stream.format.video.width, (unsigned)stream.format.video.height);
        }
    }

    /* Attributes are typed values addressed by key; the pointer stays valid
     * until the object is released. */
    uint32_t type = 0, size = 0;
    void* data = NULL;
    if (info->lpVtbl->GetItem(info, ZAN_KeyTitle, &type, &data, &size) == ZAN_OK && type == ZAN_ATTR_STRING) {
        printf("title: ");
        print_utf16((const uint16_t*)data);
        printf("\n");
    }

    info->lpVtbl->Release(info); /* the last reference: the object is gone */
    return 0;
}

#if defined(_WIN32)
/* Built with -municode: the arguments arrive as UTF-16, as the library wants them. */
int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        fputs("usage: zan_example_host FILE\n", stderr);
        return 2;
    }
    return describe(argv[1]);
}
#else
/* Elsewhere the arguments are UTF-8; widen them to UTF-16. */
int main(int argc, char** argv) {
    if (argc != 2) {
        fputs("usage: zan_example_host FILE\n", stderr);
        return 2;
    }
    const unsigned char* in = (const unsigned char*)argv[1];
    const size_t length = strlen(argv[1]);
    zan_char* path = (zan_char*)calloc(2 * length + 1, sizeof(zan_char));
    if (path == NULL) return 1;
    size_t n = 0;
    for (size_t i = 0; i < length;) {
        uint32_t c = in[i];
        size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (extra != 0) c &= 0x3F >> extra;
        for (++i; extra != 0 && i < length; --extra, ++i) c = (c << 6) | (in[i] & 0x3F);
        if (c >= 0x10000) {
            path[n++] = (zan_char)(0xD800 + ((c - 0x10000) >> 10));
            path[n++] = (zan_char)(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            path[n++] = (zan_char)c;
        }
    }
    const int result = describe(path);
    free(path);
    return result;
}
#endif
