// Fuzzes the media layer's open-and-decode path (MediaSource, which both
// players read their files through): the bytes as a WAV or AVI file, every
// unit decoded into small sound and picture forms, then a seek to the
// middle and a few more units. FFmpeg itself is not the target; what our
// code does with what it gives back is.
#include "platform/media/media_source.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace {
constexpr int kMostUnits = 400;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  kv::media::MediaSource source;
  if (!source.openBytes(std::span<const std::uint8_t>(data, size))) return 0;
  source.setAudioOutput(8000, 1);
  source.setVideoOutput(32, 24);
  kv::media::DecodedUnit unit;
  for (int i = 0; i < kMostUnits && source.next(unit); ++i) {
  }
  if (source.seek(source.info().lengthMs / 2)) {
    for (int i = 0; i < kMostUnits / 4 && source.next(unit); ++i) {
    }
  }
  return 0;
}
