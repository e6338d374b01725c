/*
 * Contract of the ID3v2 tag component (PuxID3Parser): one export,
 * CreatePuxID3v2Parser (C calling convention), that hands out an
 * ID3TagReader object for the interface identifier below. The object's
 * operations use stdcall on Windows and take the object pointer first.
 *
 * Text indices: 0 title, 1 album, 2 artist, 3 genre, 4 comment,
 * 5 copyright, 6 rating, 7 year.
 *
 * Versions of the contract:
 *   1  the original: the interface identifier ZAN_IID_ID3TagReader, slots
 *      0 to 5, text indices 0 to 7.
 *   2  beyond the original: the same object also answers QueryInterface
 *      (and CreatePuxID3v2Parser) for ZAN_IID_ID3TagReader2, whose slot 6,
 *      GetTextCount, gives the number of text indices GetText answers, and
 *      GetText answers the indices of a music library's tags:
 *        8 track number as stored ("3" or "3/12", TRCK)
 *        9 disc number as stored ("1" or "1/2", TPOS)
 *       10 album artist (TPE2; TXXX "ALBUM ARTIST" or "ALBUMARTIST")
 *       11 composer (TCOM)
 *       12 date as stored (TDRC; in v2.3 tags TYER with TDAT and TIME,
 *          "2021-05-04T10:30")
 *       13 the application that encoded the file (TSSE, else TENC)
 *       14 compilation: "1" when the tag marks the file as part of a
 *          compilation, "0" when it says it is not (TCMP; TXXX
 *          "COMPILATION")
 * A host of version 1 never asks for the indices beyond 7 and gets the
 * answers it always got. A host of version 2 asks for the second interface
 * first; a component of version 1 refuses it, and the host then asks for
 * indices 0 to 7 only.
 *
 * Beyond the original contract, reading through a reader instead of a
 * path: the same object answers QueryInterface for
 * ZAN_IID_ID3TagReaderInput with its ID3TagReaderInput interface, whose
 * OpenReader reads the tags of the source behind a ZanReader (see
 * zanMediaInfo.h) as OpenFile reads those of a file; GetText and
 * GetPicture then answer for it. A host of the original contract never
 * asks for it; a component of the original contract refuses it, and its
 * hosts then have a path to give, or no tags.
 */
#ifndef ZAN_ID3_TAG_READER_H
#define ZAN_ID3_TAG_READER_H

#include <stdint.h>

#include "zanMediaInfo.h"

/* 68339053-A12D-4C7B-AD98-E34CA20326DE */
static const ZanGuid ZAN_IID_ID3TagReader = {
    0x68339053, 0xA12D, 0x4C7B, {0xAD, 0x98, 0xE3, 0x4C, 0xA2, 0x03, 0x26, 0xDE}};
/* 5B7E2C41-0D9A-4F63-9E1B-7A4C2D8F3B10: version 2 (beyond the original). */
static const ZanGuid ZAN_IID_ID3TagReader2 = {
    0x5B7E2C41, 0x0D9A, 0x4F63, {0x9E, 0x1B, 0x7A, 0x4C, 0x2D, 0x8F, 0x3B, 0x10}};

/* Text indices of version 1, and the number a version 2 object answers. */
#define ZAN_ID3_TEXT_COUNT_V1 8u
#define ZAN_ID3_TEXT_TRACK 8u
#define ZAN_ID3_TEXT_DISC 9u
#define ZAN_ID3_TEXT_ALBUM_ARTIST 10u
#define ZAN_ID3_TEXT_COMPOSER 11u
#define ZAN_ID3_TEXT_DATE 12u
#define ZAN_ID3_TEXT_ENCODER 13u
#define ZAN_ID3_TEXT_COMPILATION 14u
#define ZAN_ID3_TEXT_COUNT_V2 15u

/* 0E5C7A93-6B21-4F8D-B3A0-5D94C81E2F67: reading through a reader (beyond the original). */
static const ZanGuid ZAN_IID_ID3TagReaderInput = {
    0x0E5C7A93, 0x6B21, 0x4F8D, {0xB3, 0xA0, 0x5D, 0x94, 0xC8, 0x1E, 0x2F, 0x67}};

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
    /* Slot 4: text of index 0..7 (version 2: 0..GetTextCount() - 1) into
     * buffer (units, NUL-terminated); negative when the index has no text. */
    virtual uint32_t ZAN_STDCALL GetText(uint32_t index, zan_char* buffer, uint32_t bufferUnits) = 0;
    /* Slot 5: with a null buffer, the picture size in bytes (0: none); with a
     * buffer, the number of bytes written. *value (may be null) receives the
     * ID3 picture type. The front cover is chosen when there is one, else
     * the first picture. */
    virtual uint32_t ZAN_STDCALL GetPicture(uint8_t* buffer, uint32_t bufferBytes, uint32_t* value) = 0;
};

/* Version 2 (beyond the original), for ZAN_IID_ID3TagReader2. */
struct ID3TagReader2 : ID3TagReader {
    /* Slot 6: the number of text indices GetText answers (15 for
     * version 2); later versions may answer more. */
    virtual uint32_t ZAN_STDCALL GetTextCount() = 0;
};

/* For ZAN_IID_ID3TagReaderInput; slots 0 to 2 as above, on the same
 * object and its one reference count. */
struct ID3TagReaderInput {
    virtual uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) = 0;
    virtual uint32_t ZAN_STDCALL AddRef() = 0;
    virtual uint32_t ZAN_STDCALL Release() = 0;
    /* Slot 3: reads the tags of the source behind reader, as OpenFile does
     * for a file; negative (as int32) on failure. The reader is used only
     * during the call. */
    virtual uint32_t ZAN_STDCALL OpenReader(const ZanReader* reader) = 0;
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
