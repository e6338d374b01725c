// Every file of tests/media copied under the extension of every family and
// under ".dat": zan_CheckMediaType and zan_GetMediaInfo must give the code
// the file's content earns, whatever its name says, except where a
// detector or parser of another family also accepts it or the name alone
// decides (each exception below with its reason, allowed only for the
// files and names it concerns). The test walks the files present, so
// files added later are covered when they land: a file without a row in
// the expectation table is expected to earn, under any name, what it gets
// under its own name, with the exceptions of the family that described it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "abi/AbiSupport.h"

namespace zantest {
namespace {

// Codes of the public header's media type list used here.
constexpr int kWav = 1, kMpegAudio = 2, kWma = 3, kM4a = 4, kRealAudio = 5, kOggAudio = 8, kMp3 = 9, kAac = 10,
              kAmr = 11, kImage = 256, kAvi = 512, kMpegStream = 513, kAsf = 514, kQuickTime = 515,
              kRealMedia = 516, kMp4 = 517, kFlv = 519, kMatroska = 520, kSwf = 522, kDvrMs = 523,
              kPresentation = 524, kWtv = 525, kOggTheora = 526;
// Codes beyond the original table.
constexpr int kFlac = 12, kAiff = 13, kCaf = 14, kWavPack = 15, kMonkeysAudio = 16, kMusepack = 17, kTrueAudio = 18,
              kDsf = 19, kDsdiff = 20, kAc3 = 21, kDts = 22, kMxf = 527, kDv = 528,
              kVideoStream = 529;

// The family whose parser describes a file (or whose extension a name
// has); it decides the exceptions. None: nothing reads the file.
// SignedImage: a picture of a format beyond the original table (HEIF,
// AVIF, WebP, JPEG XL, JPEG 2000, icons), which the type check probes and
// the fallback tries by its signature, unlike the pictures of the table.
enum class Family {
    Other, None, Wav, MpegAudio, Aac, Amr, Avi, Mp4, Asf, DvrMs, RealMedia, Ogg, Matroska, Flv, Swf, MpegStream,
    Image, SignedImage, Presentation, Flac, Aiff, Caf, WavPack, MonkeysAudio, Musepack, TrueAudio, Dsf, Dsdiff, Ac3, Dts, Wtv, Mxf, Dv,
    VideoStream
};

// Content that another family's detector or parser may also accept, each
// for the reason given where it is used.
enum Quirk : unsigned {
    // MPEG audio from a frame at offset 0: the fallback's MPEG stream
    // parser reads it as an elementary stream and reports MPEG audio (2).
    kEngineReadsAudio = 1,
    // The MPEG stream detector's scan, run first for MPEG stream names,
    // finds a pack or sequence header or a run of packet syncs in the data.
    kStreamScanHit = 2,
    // Read through the slide import plug-in, which builds where libzip and
    // pugixml are found for the target: without it nothing reads the file.
    kSlidePlugin = 4,
    // MPEG audio frames one after another inside another container (MP3
    // in a WAV data chunk, or in MP4 media data before the movie header):
    // the MPEG audio detector, run first for its own names, takes them.
    kHoldsMpegAudio = 8,
    // An image sequence (AVIF "avis") keeps its frames as a track of a
    // movie box: the MP4 detector and parser, picked by MP4 names, read it
    // as a QuickTime movie (515).
    kMovieTrack = 16,
};

#if defined(_WIN32)
constexpr const char* kSlidePluginFile = "SlideIngest.dll";
#else
constexpr const char* kSlidePluginFile = "SlideIngest.so";
#endif

bool SlidePluginBuilt() { return fs::exists(fs::path(ZAN_OUTPUT_DIR) / "AddOn_Ingest" / kSlidePluginFile); }

// What a file's content earns: the type check's code, the code of
// zan_GetMediaInfo and whether an object comes with it, under a name of
// another family that the fallback tries (or, for families the fallback
// never tries, under the family's own name of the table below).
struct Earned {
    int check;
    int info;
    bool object;
    Family family;
    // A code the type check may give under a name of another family: the
    // MPEG audio detector, probed before the detectors of RealMedia, Ogg,
    // SWF, WAV, ASF, MPEG streams, MP4 and AMR, takes a file whose audio
    // frames follow each other from its first frame header on.
    int alsoCheck = 0;
    unsigned quirks = 0;
};

// Keyed by the path under tests/media. Files without a row here are
// expected to earn under every name what they get under their own; a
// family the fallback never tries needs its rows.
const std::map<std::string, Earned>& Expectations() {
    using F = Family;
    static const std::map<std::string, Earned> table = {
        {"adts_aac_lc_44k_mono.aac", {kAac, kAac, true, F::Aac}},
        {"adts_aac_lc_48k_mono.aac", {kAac, kAac, true, F::Aac}},
        {"amr_nb_mr122.amr", {kAmr, kAmr, true, F::Amr}},
        {"asf/asf_mpeg4.asf", {kAsf, kAsf, true, F::Asf}},
        {"asf/asf_mpeg4_bframes_25.asf", {kAsf, kAsf, true, F::Asf}},
        {"asf/asf_wma_tags.wma", {kWma, kWma, true, F::Asf}},
        {"asf/asf_wmv1_wmav1.wmv", {kAsf, kAsf, true, F::Asf}},
        {"asf/asf_wmv2_2997.wmv", {kAsf, kAsf, true, F::Asf}},
        {"asf/asf_wmv2_display_16x9.wmv", {kAsf, kAsf, true, F::Asf}},
        {"asf/asf_wmv2_wmav2.wmv", {kAsf, kAsf, true, F::Asf}},
        {"asf/asf_wmv_audio_only.wmv", {kWma, kWma, true, F::Asf}},
        {"asf/tags_music.wma", {kWma, kWma, true, F::Asf}},
        {"avi/audio_mp3.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/div3_ac3.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/dv_ntsc.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/dv_pal.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/dx50_mp3.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/fmp4_pcm6ch.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/h264_pcm.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/mjpg.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/rgb24.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/tags_info.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/title.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/twoview.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/wav_named.avi", {kWav, kWav, true, F::Wav}},
        {"avi/xvid_lower_info.avi", {kAvi, kAvi, true, F::Avi}},
        {"avi/xvid_pcm.avi", {kAvi, kAvi, true, F::Avi}},
        // ID3v2 first: the MPEG stream engine looks for a frame at offset 0.
        {"cbr_mpeg1_mono_64k_tags.mp3", {kMp3, kMp3, true, F::MpegAudio}},
        {"cbr_mpeg2_mono_id3v24_cover.mp3", {kMp3, kMp3, true, F::MpegAudio}},
        {"cbr_mpeg2_stereo_16k_32k.mp3", {kMp3, kMp3, true, F::MpegAudio, 0, kEngineReadsAudio}},
        {"flash/aac_16k_mono.flv", {kFlv, kFlv, true, F::Flv}},
        {"flash/aac_16k_mono_nometa.flv", {kFlv, kFlv, true, F::Flv}},
        {"flash/adpcm_22k_mono.flv", {kFlv, kFlv, true, F::Flv}},
        {"flash/flv1_mp3_22k_mono.flv", {kFlv, kFlv, true, F::Flv}},
        {"flash/flv1_mp3_320x240.swf", {kSwf, kSwf, true, F::Swf}},
        {"flash/flv1_mp3_320x240_cws.swf", {kSwf, kSwf, true, F::Swf}},
        {"flash/flv1_mp3_320x240_zws.swf", {kSwf, kSwf, true, F::Swf}},
        {"flash/h264_aac_640x360_48k.flv", {kFlv, kFlv, true, F::Flv}},
        {"flash/mp3_22k_mono_audio_only.swf", {kSwf, kSwf, true, F::Swf}},
        {"flash/mp3_44k_stereo.flv", {kFlv, kFlv, true, F::Flv}},
        {"flash/mp3_48k_stereo.flv", {kFlv, kFlv, true, F::Flv}},
        {"flash/mp3_22k_mono_tags.flv", {kFlv, kFlv, true, F::Flv}},
        {"id3v23_v1.mp3", {kMp3, kMp3, true, F::MpegAudio}},
        {"id3v24_cover.mp3", {kMp3, kMp3, true, F::MpegAudio}},
        {"id3v24_cover_front.jpg", {kImage, kImage, true, F::Image}},
        {"mkv/h264_aac.mkv", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/h264_aac_srt_23976.mkv", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/hevc_opus.mkv", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/mjpeg_prores_alac_truehd.mkv", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/mkvmerge_h264_aac.mkv", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/mkvmerge_mp3_only.mka", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/mkvmerge_scale100000.mkv", {kMatroska, kMatroska, true, F::Matroska, 0, kStreamScanHit}},
        {"mkv/mkvmerge_theora_flac.mkv", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/mkvmerge_xvid_pcm.mkv", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/tags_music_ffmpeg.mka", {kMatroska, kMatroska, true, F::Matroska}},
        // MP3 frames that follow each other in one block from the start of
        // the first Cluster: the MPEG audio detector takes them under an
        // MPEG audio name.
        {"mkv/tags_music_mkvmerge.mka", {kMatroska, kMatroska, true, F::Matroska, kMp3}},
        {"mkv/mpeg2_ac3.mkv", {kMatroska, kMatroska, true, F::Matroska, 0, kStreamScanHit}},
        {"mkv/mpeg4_mp3.mkv", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/theora_flac.mkv", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/vfw_acm.mkv", {kMatroska, kMatroska, true, F::Matroska}},
        {"mkv/vp8_vorbis.webm", {kMatroska, kMatroska, true, F::Matroska}},
        {"mp3/mpeg25_l3_11k_mono.mp3", {kMp3, kMp3, true, F::MpegAudio, 0, kEngineReadsAudio}},
        // No ID3v2 tag in front: the MPEG stream engine finds the frames.
        {"mp3/tags_id3v1_only.mp3", {kMp3, kMp3, true, F::MpegAudio, 0, kEngineReadsAudio}},
        {"mp3/tags_id3v23_ffmpeg.mp3", {kMp3, kMp3, true, F::MpegAudio}},
        {"mp3/tags_id3v23_id3v2_v1.mp3", {kMp3, kMp3, true, F::MpegAudio}},
        {"mp3/tags_id3v24_eyed3.mp3", {kMp3, kMp3, true, F::MpegAudio}},
        {"mp3/tags_id3v24_ffmpeg.mp3", {kMp3, kMp3, true, F::MpegAudio}},
        {"mp4/aac_only.m4a", {kM4a, kM4a, true, F::Mp4}},
        {"mp4/ac3.mp4", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/alac.m4a", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/alac_96k_24bit.m4a", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/av1.mp4", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/eac3.mp4", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/flac.mp4", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/flac_96k_24bit.mp4", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/frag_av.mp4", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/frag_empty_moov.mp4", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/h263_aac.3gp", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/h264_aac.f4v", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/h264_aac.mov", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/h264_aac_cmov.mov", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/h264_baseline_aac.mp4", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/h264_faststart.mp4", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/h264_high_aac.mp4", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/h264_main_aac.mp4", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/hevc_hev1.mp4", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/hevc_hvc1.mp4", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/location_loci.mp4", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/location_xyz.mov", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/mjpeg_sowt.mov", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/mjpeg_twos.mov", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/mpeg4_aac.mp4", {kMp4, kMp4, true, F::Mp4}},
        // MP3 audio with the media data before the movie header.
        {"mp4/mp3_in_mp4.mp4", {kM4a, kM4a, true, F::Mp4, kMp3, kHoldsMpegAudio}},
        {"mp4/opus.mp4", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mp4/tags_cover.m4a", {kM4a, kM4a, true, F::Mp4}},
        {"mp4/tags_music.m4a", {kM4a, kM4a, true, F::Mp4}},
        {"mp4/udta_text.mov", {kMp4, kMp4, true, F::Mp4}},
        {"mp4/vp9.mp4", {kQuickTime, kQuickTime, true, F::Mp4}},
        {"mpeg1_layer2_mono_48k.mp2", {kMpegAudio, kMpegAudio, true, F::MpegAudio, 0, kEngineReadsAudio}},
        {"mpegstream/h264_aac.ts", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/h264_ac3.m2ts", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/h264_crop_past_picture.ts", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/h264_lpcm.mts", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/h264_sbs.ts", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/hevc_aac.ts", {kMpegStream, kMpegStream, true, F::MpegStream}},
        // Only MPEG audio in the stream: the parser reports MPEG audio, and
        // the MPEG audio detector finds the frames in the packets.
        {"mpegstream/mp2_only.ts", {kMpegStream, kMpegAudio, true, F::MpegStream}},
        {"mpegstream/mp3_22k_only.ts", {kMpegStream, kMpegAudio, true, F::MpegStream}},
        {"mpegstream/mpeg1_mp2.mpg", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/mpeg2_ac3_dvd.vob", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/mpeg2_dts.ts", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/mpeg2_lpcm.vob", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/mpeg2_mp2.ts", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/mpeg2_mp2.vob", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/two_programs.ts", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/video.m1v", {kMpegStream, kMpegStream, true, F::MpegStream}},
        {"mpegstream/video.m2v", {kMpegStream, kMpegStream, true, F::MpegStream}},
        // Three MPEG audio frame headers chained by chance in the video data.
        {"mpegstream/video_800k.m2v", {kMpegStream, kMpegStream, true, F::MpegStream}},
        // MPEG-2 video essence: the MPEG stream detector's scan finds its
        // sequence headers.
        {"mxf/d10_mpeg2_aes3.mxf", {kMxf, kMxf, true, F::Mxf, 0, kStreamScanHit}},
        {"mxf/mpeg2_pcm.mxf", {kMxf, kMxf, true, F::Mxf, 0, kStreamScanHit}},
        {"mxf/mpeg2_pcm_open_header.mxf", {kMxf, kMxf, true, F::Mxf, 0, kStreamScanHit}},
        {"ogg/flac_ffmpeg_22k.ogg", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/flac_ogg_16k_mono.oga", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/flac_ogg_cover_16k_mono.oga", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/opus_ffmpeg_16k.ogg", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/opus_opusenc_44k_stereo.opus", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/opus_opusenc_48k_mono.opus", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/speex_16k_mono.spx", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/tags_music.opus", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/tags_music_vorbis.ogg", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/theora_only.ogv", {kOggTheora, kOggTheora, true, F::Ogg}},
        {"ogg/theora_opus_90x60.ogv", {kOggTheora, kOggTheora, true, F::Ogg}},
        {"ogg/theora_vorbis.ogv", {kOggTheora, kOggTheora, true, F::Ogg}},
        {"ogg/vorbis_comments_44k_stereo.oga", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/vorbis_ffmpeg_32k_mono.ogg", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/vorbis_noise_12s_22k.ogg", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"ogg/vorbis_oggenc_22k_mono.ogg", {kOggAudio, kOggAudio, true, F::Ogg}},
        {"picture/avif_64x48_exif.avif", {kImage, kImage, true, F::SignedImage}},
        {"picture/avif_ffmpeg_3frames.avif", {kImage, kImage, true, F::SignedImage, 0, kMovieTrack}},
        {"picture/cursor_64x48.cur", {kImage, kImage, true, F::SignedImage}},
        {"picture/heic_64x48_exif.heic", {kImage, kImage, true, F::SignedImage}},
        {"picture/heic_alpha.heic", {kImage, kImage, true, F::SignedImage}},
        {"picture/heic_two_images_thumbs.heic", {kImage, kImage, true, F::SignedImage}},
        {"picture/icon_256_png.ico", {kImage, kImage, true, F::SignedImage}},
        {"picture/icon_ffmpeg_bmp.ico", {kImage, kImage, true, F::SignedImage}},
        {"picture/icon_four_sizes.ico", {kImage, kImage, true, F::SignedImage}},
        {"picture/j2k_64x48.j2k", {kImage, kImage, true, F::SignedImage}},
        {"picture/j2k_ffmpeg.j2k", {kImage, kImage, true, F::SignedImage}},
        {"picture/jp2_64x48.jp2", {kImage, kImage, true, F::SignedImage}},
        {"picture/jp2_exif.jp2", {kImage, kImage, true, F::SignedImage}},
        {"picture/jxl_codestream.jxl", {kImage, kImage, true, F::SignedImage}},
        {"picture/jxl_exif_container.jxl", {kImage, kImage, true, F::SignedImage}},
        {"picture/jxl_from_jpeg_container.jxl", {kImage, kImage, true, F::SignedImage}},
        {"picture/webp_alpha.webp", {kImage, kImage, true, F::SignedImage}},
        {"picture/webp_anim_3frames.webp", {kImage, kImage, true, F::SignedImage}},
        {"picture/webp_exif.webp", {kImage, kImage, true, F::SignedImage}},
        {"picture/webp_ffmpeg_5frames.webp", {kImage, kImage, true, F::SignedImage}},
        {"picture/webp_lossless.webp", {kImage, kImage, true, F::SignedImage}},
        {"picture/webp_lossy.webp", {kImage, kImage, true, F::SignedImage}},
        {"picture/photocd_portrait_header.pcd", {kImage, kImage, true, F::Image}},
        {"picture/picture_320x200_exif.jpg", {kImage, kImage, true, F::Image}},
        {"picture/picture_64x48.bmp", {kImage, kImage, true, F::Image}},
        {"picture/picture_64x48.gif", {kImage, kImage, true, F::Image}},
        {"picture/picture_64x48.jpg", {kImage, kImage, true, F::Image}},
        {"picture/picture_64x48.pcx", {kImage, kImage, true, F::Image}},
        {"picture/picture_64x48.png", {kImage, kImage, true, F::Image}},
        {"picture/picture_64x48.psd", {kImage, kImage, true, F::Image}},
        // TGA has no signature: only its own extension makes the import
        // plug-in read it, so under another picture name nothing does.
        {"picture/picture_64x48.tga", {kImage, kImage, false, F::Image}},
        {"picture/picture_64x48_bigtiff.tif", {kImage, kImage, true, F::Image}},
        {"picture/picture_64x48_ii.tif", {kImage, kImage, true, F::Image}},
        {"picture/picture_64x48_mm.tif", {kImage, kImage, true, F::Image}},
        {"picture/picture_64x48_progressive.jpg", {kImage, kImage, true, F::Image}},
        {"picture/stereo_64x48_sbs.jps", {kImage, kImage, true, F::Image}},
        {"picture/stereo_exif_tag_ii.jpg", {kImage, kImage, true, F::Image}},
        {"picture/stereo_exif_tag_mm.jpg", {kImage, kImage, true, F::Image}},
        {"picture/view_left.jpg", {kImage, kImage, true, F::Image}},
        {"picture/view_right.jpg", {kImage, kImage, true, F::Image}},
        // A RealMedia file with one RealAudio stream: the detector sees the
        // ".RMF" signature (516), the parser reports audio only (5).
        {"realmedia/ra144_only.ra", {kRealMedia, kRealAudio, true, F::RealMedia}},
        {"realmedia/rv10_ra144.rm", {kRealMedia, kRealMedia, true, F::RealMedia}},
        {"realmedia/rv20_ac3_tags.rmvb", {kRealMedia, kRealMedia, true, F::RealMedia}},
        {"sample.wav", {kWav, kWav, true, F::Wav}},
        // Flat OpenDocument and gzip-packed binary decks: sources of other
        // tests, not files the presentation parser reads.
        {"slides/slides1_16x9.fodp", {0, 0, false, F::None}},
        {"slides/slides1_16x9.ppt.gz", {0, 0, false, F::None}},
        {"slides/slides1_16x9.pptx", {kPresentation, kPresentation, true, F::Presentation, 0, kSlidePlugin}},
        {"slides/slides3_16x9.fodp", {0, 0, false, F::None}},
        {"slides/slides3_16x9.ppt.gz", {0, 0, false, F::None}},
        {"slides/slides3_16x9.pptx", {kPresentation, kPresentation, true, F::Presentation, 0, kSlidePlugin}},
        {"vbr_mpeg1_mono_xing.mp3", {kMp3, kMp3, true, F::MpegAudio, 0, kEngineReadsAudio}},
        {"vbr_mpeg2_mono_22k_xing.mp3", {kMp3, kMp3, true, F::MpegAudio, 0, kEngineReadsAudio}},
        {"wtv/mpeg2_mp2_tags.wtv", {kWtv, kWtv, true, F::Wtv, 0, kStreamScanHit}},
        {"wav/tags_music_info.wav", {kWav, kWav, true, F::Wav}},
        {"wav/wav_ext_ac3_6ch.wav", {kWav, kWav, true, F::Wav}},
        {"wav/wav_ext_float_6ch.wav", {kWav, kWav, true, F::Wav}},
        {"wav/wav_ext_pcm16_6ch.wav", {kWav, kWav, true, F::Wav}},
        {"wav/wav_float_8k_mono_sox.wav", {kWav, kWav, true, F::Wav}},
        {"wav/wav_ima_adpcm_22k_mono_fact.wav", {kWav, kWav, true, F::Wav}},
        {"wav/wav_info_tags.wav", {kWav, kWav, true, F::Wav}},
        {"wav/wav_ms_adpcm_22k_mono_fact.wav", {kWav, kWav, true, F::Wav}},
        {"wav_alaw_8k_mono.wav", {kWav, kWav, true, F::Wav}},
        {"wav_ima_adpcm_11k_stereo.wav", {kWav, kWav, true, F::Wav}},
        {"wav_mp3_32k_22k_mono.wav", {kWav, kWav, true, F::Wav, 0, kHoldsMpegAudio}},
        {"wav_ms_adpcm_16k_mono.wav", {kWav, kWav, true, F::Wav}},
        {"wav_pcm16_8k_mono.wav", {kWav, kWav, true, F::Wav}},
    };
    return table;
}

struct Extension {
    const char* text;
    int code;  // the code the name alone gives
    Family family;  // the family whose detector and parser the name picks
};

// One extension per family, ".dat" (a name of MPEG program streams) and a
// name no row lists.
constexpr Extension kExtensions[] = {
    {"wav", 1, Family::Wav},           {"mp3", 9, Family::MpegAudio},   {"mp2", 2, Family::MpegAudio},
    {"aac", 10, Family::Aac},          {"amr", 11, Family::Amr},        {"avi", 512, Family::Avi},
    {"mp4", 517, Family::Mp4},         {"mov", 515, Family::Mp4},       {"m4a", 4, Family::Mp4},
    {"wma", 3, Family::Asf},           {"asf", 514, Family::Asf},       {"rm", 516, Family::RealMedia},
    {"ogg", 8, Family::Ogg},           {"mkv", 520, Family::Matroska},  {"flv", 519, Family::Flv},
    {"swf", 522, Family::Swf},         {"mpg", 513, Family::MpegStream}, {"dat", 513, Family::MpegStream},
    {"dvr-ms", 523, Family::DvrMs},    {"jpg", 256, Family::Image},     {"ppt", 524, Family::Presentation},
    {"flac", kFlac, Family::Flac},     {"aiff", kAiff, Family::Aiff},   {"caf", kCaf, Family::Caf},
    {"wv", kWavPack, Family::WavPack}, {"ape", kMonkeysAudio, Family::MonkeysAudio},
    {"mpc", kMusepack, Family::Musepack}, {"tta", kTrueAudio, Family::TrueAudio}, {"dsf", kDsf, Family::Dsf},
    {"dff", kDsdiff, Family::Dsdiff},  {"ac3", kAc3, Family::Ac3},      {"dts", kDts, Family::Dts},
    {"wtv", 525, Family::Wtv},         {"mxf", 527, Family::Mxf},
    // A name no row lists: the type check goes by content alone.
    {"xyz", 0, Family::None},       {"dv", kDv, Family::Dv},
    {"h264", kVideoStream, Family::VideoStream},
};

// Families whose parsers the fallback never tries (their tests pass on too
// much, or their codes come only from the extension): under another name
// the name's parser fails and the name's code comes back without an object.
bool NotInFallback(Family f) {
    return f == Family::MpegAudio || f == Family::Amr || f == Family::Swf || f == Family::DvrMs ||
           f == Family::Image || f == Family::Presentation;
}

// The outcomes a file may get under a name; more than one only where the
// reason says so.
struct Allowed {
    std::vector<int> checks;
    std::vector<std::pair<int, bool>> infos;
};

Allowed AllowedFor(const Earned& earned, const Extension& e) {
    Allowed a;
    const bool ownName = e.family == earned.family;
    const bool mpegAudioName = e.family == Family::MpegAudio;
    // zan_CheckMediaType.
    if (e.family == Family::Wtv) {
        // The type check answers a WTV name by the name alone.
        a.checks = {kWtv};
    } else if (earned.family == Family::Presentation && earned.object) {
        // The presentation detector, probed before every detector that
        // could take packed data for something else, hands each ZIP package
        // and compound file to the slide plug-in.
        a.checks = {kPresentation};
    } else if (earned.family == Family::Image || earned.family == Family::Presentation ||
               earned.family == Family::None) {
        // Pictures are never probed (any file could pass a picture test),
        // presentations need the slide plug-in, and a file nothing
        // recognises keeps its name's code: the name decides.
        a.checks = {e.code};
    } else if (earned.family == Family::Asf && e.family == Family::DvrMs) {
        // The DVR-MS detector, run first for its name, accepts every file
        // that starts with the ASF header GUID.
        a.checks = {kDvrMs};
    } else {
        a.checks = {earned.check};
        if (earned.alsoCheck != 0 && !ownName) a.checks.push_back(earned.alsoCheck);
        if (mpegAudioName && (earned.quirks & kHoldsMpegAudio) != 0) a.checks.insert(a.checks.end(), {kMpegAudio, kMp3});
        if ((earned.quirks & kStreamScanHit) != 0 && e.family == Family::MpegStream) a.checks.push_back(kMpegStream);
        if ((earned.quirks & kMovieTrack) != 0 && e.family == Family::Mp4) a.checks = {kQuickTime};
    }
    // zan_GetMediaInfo.
    if (e.code == 0) {
        // A name without a code is refused before the file is opened.
        a.infos = {{0, false}};
        return a;
    }
    if (!earned.object && (earned.family == Family::None || earned.family == Family::Other || !ownName)) {
        // Nothing parses the file under this name.
        a.infos = {{e.code, false}};
    } else if (earned.family == Family::Asf && e.family == Family::DvrMs) {
        // The DVR-MS parser reads the header of every ASF file.
        a.infos = {{kDvrMs, true}};
    } else if (NotInFallback(earned.family) && !ownName) {
        if ((earned.quirks & kEngineReadsAudio) != 0) {
            a.infos = {{kMpegAudio, true}};
        } else {
            a.infos = {{e.code, false}};
        }
    } else {
        a.infos = {{earned.info, earned.object}};
    }
    if ((earned.quirks & kMovieTrack) != 0 && e.family == Family::Mp4) a.infos = {{kQuickTime, true}};
    // The MPEG audio parser, picked by the name, searches for frames the
    // same way as its detector and may describe such a file.
    const bool describable = earned.family != Family::MpegAudio && earned.family != Family::Image &&
                             earned.family != Family::Presentation && earned.family != Family::None;
    if (mpegAudioName && describable) a.infos.insert(a.infos.end(), {{kMpegAudio, true}, {kMp3, true}});
    return a;
}

std::vector<fs::path> MediaFiles() {
    std::vector<fs::path> files;
    const fs::path root = zantest::MediaDir();
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const fs::path rel = fs::relative(entry.path(), root);
        const std::string ext = rel.extension().string();
        if (*rel.begin() == "tools" || ext == ".md" || ext == ".py" || ext == ".sh" || ext == ".json") continue;
        files.push_back(rel);
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string Key(const fs::path& rel) { return rel.generic_string(); }

int Check(const fs::path& p) { return zan_CheckMediaType(Utf16Path(p).z()); }

// The code, and whether an object came with it.
std::pair<int, bool> Info(const fs::path& p) {
    IMediaInfo* info = nullptr;
    const int code = zan_GetMediaInfo(Utf16Path(p).z(), &info);
    const bool object = info != nullptr;
    if (info != nullptr) info->Release();
    return {code, object};
}

// The family of the parser that reported a code.
Family FamilyOfCode(int code) {
    switch (code) {
        case 1: return Family::Wav;
        case 2: case 9: return Family::MpegAudio;
        case 3: case 514: case 2050: return Family::Asf;
        case 4: case 515: case 517: case 2053: return Family::Mp4;
        case 5: case 516: return Family::RealMedia;
        case 8: case 521: case 526: return Family::Ogg;
        case 10: return Family::Aac;
        case 11: return Family::Amr;
        case 256: case 1792: return Family::Image;
        case 512: case 2048: return Family::Avi;
        case 513: case 2049: return Family::MpegStream;
        case 519: return Family::Flv;
        case 520: return Family::Matroska;
        case 522: return Family::Swf;
        case 523: return Family::DvrMs;
        case 524: return Family::Presentation;
        case kFlac: return Family::Flac;
        case kAiff: return Family::Aiff;
        case kCaf: return Family::Caf;
        case kWavPack: return Family::WavPack;
        case kMonkeysAudio: return Family::MonkeysAudio;
        case kMusepack: return Family::Musepack;
        case kTrueAudio: return Family::TrueAudio;
        case kDsf: return Family::Dsf;
        case kDsdiff: return Family::Dsdiff;
        case kAc3: return Family::Ac3;
        case kDts: return Family::Dts;
        case 525: return Family::Wtv;
        case 527: return Family::Mxf;
        case kDv: return Family::Dv;
        case kVideoStream: return Family::VideoStream;
        default: return Family::Other;
    }
}

// What the file gets under its own name: the expectation of files without
// a row in the table, with the exceptions of the family that described it.
// Content another detector also accepts needs a row.
Earned UnderOwnName(const fs::path& file) {
    const auto [code, object] = Info(file);
    const int check = Check(file);
    // Without an object the code is the name's; when the type check agrees,
    // nothing recognised the content.
    const Family family = object ? FamilyOfCode(code) : check == code ? Family::None : Family::Other;
    return {check, code, object, family};
}

template <class T>
bool OneOf(const std::vector<T>& allowed, const T& v) {
    return std::find(allowed.begin(), allowed.end(), v) != allowed.end();
}

TEST(ProbeByContent, EveryFileUnderEveryExtension) {
    const std::vector<fs::path> files = MediaFiles();
    ASSERT_GT(files.size(), 40u);
    TempDir dir;
    const fs::path root = zantest::MediaDir();
    for (const fs::path& rel : files) {
        const std::string key = Key(rel);
        const auto row = Expectations().find(key);
        Earned earned = row != Expectations().end() ? row->second : UnderOwnName(root / rel);
        if ((earned.quirks & kSlidePlugin) != 0 && !SlidePluginBuilt()) earned.object = false;
        for (const Extension& e : kExtensions) {
            const fs::path copy = dir.Copy(root / rel, "probe." + std::string(e.text));
            const Allowed allowed = AllowedFor(earned, e);
            const int check = Check(copy);
            const char* hint = row == Expectations().end() ? " (no row: expected what it gets under its own name)" : "";
            EXPECT_TRUE(OneOf(allowed.checks, check)) << key << " as ." << e.text << ": type check gave " << check << hint;
            const std::pair<int, bool> info = Info(copy);
            EXPECT_TRUE(OneOf(allowed.infos, info))
                << key << " as ." << e.text << ": media info gave " << info.first << (info.second ? " with" : " without")
                << " an object" << hint;
            fs::remove(copy);
        }
    }
}

// The fault this test found: MP3 files named ".dat" were taken for ADTS
// AAC (the AAC detector runs first in the probe order).
TEST(ProbeByContent, Mp3NamedDatIsNotAac) {
    TempDir dir;
    for (const char* name : {"cbr_mpeg1_mono_64k_tags.mp3", "vbr_mpeg1_mono_xing.mp3", "cbr_mpeg2_stereo_16k_32k.mp3"}) {
        const fs::path copy = dir.Copy(zantest::MediaDir() / name, "x.dat");
        EXPECT_EQ(Check(copy), kMp3) << name;
    }
}

}  // namespace
}  // namespace zantest
