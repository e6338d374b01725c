/*
 * Contract of the import plug-ins in AddOn_Ingest (StereoIngest, PicIngest,
 * SlideIngest): one export, zanImport_CreateClip (stdcall on Windows), that
 * opens a file as a clip for the interface identifier below.
 *
 * The clip's table of operations follows IMediaInfo up to slot 7; every
 * operation takes the object pointer first and uses stdcall on Windows.
 *
 * Item keys of a clip (GetItem):
 *   400  u16  width of one view of a stereo picture
 *   401  u16  height of one view
 *   402  u16  number of views (2 for JPS, the picture count for MPO)
 * and beyond those, what a picture's header says besides its size:
 *   403  u32  degrees clockwise the picture turns to stand upright (0, 90,
 *             180, 270), from the file's own transform or its Exif
 *             orientation; absent when the file says nothing
 *   404  u32  1 when the picture is mirrored besides (left and right
 *             swapped after the turn)
 *   405  u32  the Exif orientation, 1 to 8, as stored
 *   406  u32  number of pictures the file holds (the images of a HEIF
 *             file, the entries of an icon)
 *   407  u32  frames of an animation
 *   408  u32  flags: 1 the picture has an alpha channel, 2 it is animated
 *   410  text camera maker       (UTF-16, NUL-terminated; size in bytes
 *   411  text camera model        without the NUL)
 *   412  text Exif DateTimeOriginal as stored, "YYYY:MM:DD HH:MM:SS"
 *   413  text Exif OffsetTimeOriginal as stored, "+02:00"
 *   414  double latitude, degrees north (south negative)
 *   415  double longitude, degrees east (west negative)
 *   416  double altitude, metres above sea level
 */
#ifndef ZAN_IMPORT_CLIP_H
#define ZAN_IMPORT_CLIP_H

#include <stdint.h>

#include "zanMediaInfo.h"

/* BEC6DF31-0C68-4A31-A366-965B795F3AF6 */
static const ZanGuid ZAN_IID_ImportClip = {
    0xBEC6DF31, 0x0C68, 0x4A31, {0xA3, 0x66, 0x96, 0x5B, 0x79, 0x5F, 0x3A, 0xF6}};

#define ZAN_CLIP_VIEW_WIDTH 400u
#define ZAN_CLIP_VIEW_HEIGHT 401u
#define ZAN_CLIP_VIEW_COUNT 402u
#define ZAN_CLIP_ROTATION 403u
#define ZAN_CLIP_MIRRORED 404u
#define ZAN_CLIP_ORIENTATION 405u
#define ZAN_CLIP_IMAGE_COUNT 406u
#define ZAN_CLIP_FRAME_COUNT 407u
#define ZAN_CLIP_FLAGS 408u
#define ZAN_CLIP_MAKE 410u
#define ZAN_CLIP_MODEL 411u
#define ZAN_CLIP_DATE_ORIGINAL 412u
#define ZAN_CLIP_OFFSET_ORIGINAL 413u
#define ZAN_CLIP_LATITUDE 414u
#define ZAN_CLIP_LONGITUDE 415u
#define ZAN_CLIP_ALTITUDE 416u

#define ZAN_CLIP_FLAG_ALPHA 1u
#define ZAN_CLIP_FLAG_ANIMATED 2u

#ifdef __cplusplus
struct ImportClip {
    virtual uint32_t ZAN_STDCALL AddRef() = 0;
    /* Slot 1: drops a reference; the last one destroys the clip. */
    virtual uint32_t ZAN_STDCALL Release() = 0;
    virtual uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) = 0;
    virtual uint32_t ZAN_STDCALL GetStreamCount(uint32_t* count) = 0;
    /* Slot 4: stream 0, kind 1, codec name and the picture size in the
     * video format block. */
    virtual uint32_t ZAN_STDCALL GetStreamInfo(uint32_t index, ZanStreamInfo* out) = 0;
    /* Slot 5: an item by key (see above); data points into the clip and
     * stays valid while it lives. */
    virtual uint32_t ZAN_STDCALL GetItem(uint32_t key, uint32_t* type, void** data, uint32_t* size) = 0;
    virtual uint32_t ZAN_STDCALL SetItem(uint32_t key, uint32_t type, const void* data, uint32_t size) = 0;
    /* Slot 7: duration in milliseconds (0 for a picture). */
    virtual uint32_t ZAN_STDCALL GetDuration(uint32_t* ms) = 0;
    virtual uint32_t ZAN_STDCALL Load() = 0;
    virtual uint32_t ZAN_STDCALL Reserved9(uint32_t value) = 0;
    virtual uint32_t ZAN_STDCALL Reserved10(uint32_t value) = 0;
    virtual uint32_t ZAN_STDCALL Reserved11(uint32_t value) = 0;
    /* Slots 12 and 13: called with 1 by the presentation parser; their
     * result is not used. */
    virtual uint32_t ZAN_STDCALL Control12(uint32_t value) = 0;
    virtual uint32_t ZAN_STDCALL Control13(uint32_t value) = 0;
};
#endif

#if defined(_WIN32)
#define ZAN_IMPORT_EXPORT __declspec(dllexport)
#else
#define ZAN_IMPORT_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif
/* Opens path (UTF-16) as a clip of the given media type code (256, 1792 or
 * 524). Negative (as int32) on failure, including a file the plug-in cannot
 * read; *clip is then null. */
typedef uint32_t(ZAN_STDCALL* ZanImportCreateClipFn)(const zan_char* path, const ZanGuid* iid, void** clip,
                                                     uint32_t mediaType);
ZAN_IMPORT_EXPORT uint32_t ZAN_STDCALL zanImport_CreateClip(const zan_char* path, const ZanGuid* iid, void** clip,
                                                            uint32_t mediaType);

/* Beyond the original contract: the same for the source behind a reader
 * (ZanReader, see zanMediaInfo.h) instead of a path; the reader's name,
 * when it has one, stands for the path's name (its extension). The reader
 * is used only during the call: the clip keeps what it found, not the
 * reader. A plug-in of the original contract lacks this export; its hosts
 * then give it a path, or have no clip. */
typedef uint32_t(ZAN_STDCALL* ZanImportCreateClipFromReaderFn)(const ZanReader* reader, const ZanGuid* iid,
                                                               void** clip, uint32_t mediaType);
ZAN_IMPORT_EXPORT uint32_t ZAN_STDCALL zanImport_CreateClipFromReader(const ZanReader* reader, const ZanGuid* iid,
                                                                      void** clip, uint32_t mediaType);
#ifdef __cplusplus
}
#endif

#endif
