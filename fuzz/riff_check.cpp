// Fuzzes the walk of a WAV or AVI file's chunks (riff_check.h) on its own,
// without the demuxer behind it, so that it meets many more files a second
// than the media target: the bytes as a file named as a sound and as one
// that is not. The reader stops the run when the walk asks it for bytes
// past the file's end.
#include "platform/media/riff_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const kv::media::ByteReader read = [data, size](std::uint64_t at, std::uint8_t* out,
                                                  std::size_t n) {
    if (at > size || n > size - at) __builtin_trap();
    if (n > 0) std::memcpy(out, data + at, n);
    return n;
  };
  for (const bool sound : {false, true}) {
    const kv::media::RiffCheck check = kv::media::CheckRiff(read, size, sound);
    if (check.presentMs < -1) __builtin_trap();
  }
  return 0;
}
