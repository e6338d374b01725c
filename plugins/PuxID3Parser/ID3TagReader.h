/*
 * Contract of the ID3v2 tag component (PuxID3Parser): one export,
 * CreatePuxID3v2Parser (C calling convention), that hands out an
 * ID3TagReader object for the interface identifier below. The object's
 * operations use stdcall on Windows and take the object pointer first.
 *
 * Text indices: 0 title, 1 album, 2 artist, 3 genre, 4 comment,
 * 5 copyright, 6 rating, 7 year.
 */
#ifndef ZAN_ID3_TAG_READER_H
#define ZAN_ID3_TAG_READER_H

#include <stdint.h>

#include "zanMediaInfo.h"

/* 68339053-A12D-4C7B-AD98-E34CA20326DE */
static const ZanGuid ZAN_IID_ID3TagReader = {
    0x68339053, 0xA12D, 0x4C7B, {0xAD, 0x98, 0xE3, 0x4C, 0xA2, 0x03, 0x26, 0xDE}};

#ifdef __cplusplus
struct ID3TagReader {
    /* Slots 0 and 1 are not called by the library. */
    virtual uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) = 0;
    virtual uint32_t ZAN_STDCALL AddRef() = 0;
    /* Slot 2: releases the object. */
    virtual uint32_t ZAN_STDCALL Release() = 0;
    /* Slot 3: reads the tags of the file; negative (as int32) on failure,
     * including a file the component cannot read. */
    virtual uint32_t ZAN_STDCALL OpenFile(const zan_char* path) = 0;
    /* Slot 4: text of index 0..7 into buffer (units, NUL-terminated);
     * negative when the index has no text. */
    virtual uint32_t ZAN_STDCALL GetText(uint32_t index, zan_char* buffer, uint32_t bufferUnits) = 0;
    /* Slot 5: with a null buffer, the picture size in bytes (0: none); with a
     * buffer, the number of bytes written. *value (may be null) receives the
     * ID3 picture type. The front cover is chosen when there is one, else
     * the first picture. */
    virtual uint32_t ZAN_STDCALL GetPicture(uint8_t* buffer, uint32_t bufferBytes, uint32_t* value) = 0;
};
#endif

#if defined(_WIN32)
#define ZAN_ID3_EXPORT __declspec(dllexport)
#else
#define ZAN_ID3_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif
/* Result not used by the library; it examines *out. */
typedef int32_t (*CreatePuxID3v2ParserFn)(const ZanGuid* iid, void** out);
ZAN_ID3_EXPORT int32_t CreatePuxID3v2Parser(const ZanGuid* iid, void** out);
#ifdef __cplusplus
}
#endif

#endif
