/* liblzma as the Flash parser uses it: an LZMA stream ("LZMA alone"
 * header: properties, dictionary size, unpacked size) decoded from memory,
 * and an xz stream round trip through the buffer functions. */
#include <stdio.h>
#include <string.h>
#include <lzma.h>

static unsigned char plain[4096];
static unsigned char packed[8192];
static unsigned char unpacked[4096];

/* Encodes plain into packed with the given encoder; returns the size. */
static size_t Encode(lzma_stream* s) {
  s->next_in = plain;
  s->avail_in = sizeof plain;
  s->next_out = packed;
  s->avail_out = sizeof packed;
  lzma_ret r = lzma_code(s, LZMA_FINISH);
  size_t size = r == LZMA_STREAM_END ? sizeof packed - s->avail_out : 0;
  lzma_end(s);
  return size;
}

static int DecodeAlone(size_t size) {
  lzma_stream s = LZMA_STREAM_INIT;
  if (lzma_alone_decoder(&s, UINT64_MAX) != LZMA_OK) return 0;
  s.next_in = packed;
  s.avail_in = size;
  s.next_out = unpacked;
  s.avail_out = sizeof unpacked;
  lzma_ret r = lzma_code(&s, LZMA_FINISH);
  int ok = (r == LZMA_STREAM_END || r == LZMA_OK) && s.avail_out == 0 &&
           memcmp(plain, unpacked, sizeof plain) == 0;
  lzma_end(&s);
  return ok;
}

int main(void) {
  for (size_t i = 0; i < sizeof plain; ++i) plain[i] = (unsigned char)("FWS header "[i % 11] + i / 512);

  lzma_options_lzma options;
  if (lzma_lzma_preset(&options, 6)) return 1;
  lzma_stream s = LZMA_STREAM_INIT;
  if (lzma_alone_encoder(&s, &options) != LZMA_OK) return 1;
  size_t alone = Encode(&s);
  if (alone == 0 || alone >= sizeof plain || !DecodeAlone(alone)) {
    printf("LZMA alone round trip failed (%u bytes)\n", (unsigned)alone);
    return 1;
  }
  /* A damaged stream is an error, not a crash or a success. */
  memset(packed + 13, 0xff, 16);
  if (DecodeAlone(alone)) return 1;

  size_t xz = 0;
  if (lzma_easy_buffer_encode(6, LZMA_CHECK_CRC32, NULL, plain, sizeof plain, packed, &xz, sizeof packed) !=
      LZMA_OK)
    return 1;
  uint64_t memlimit = UINT64_MAX;
  size_t in = 0, out = 0;
  if (lzma_stream_buffer_decode(&memlimit, 0, NULL, packed, &in, xz, unpacked, &out, sizeof unpacked) !=
          LZMA_OK ||
      out != sizeof plain || memcmp(plain, unpacked, sizeof plain) != 0)
    return 1;
  printf("liblzma %s: LZMA %u bytes, xz %u bytes, both decoded\n", lzma_version_string(), (unsigned)alone,
         (unsigned)xz);
  return 0;
}
