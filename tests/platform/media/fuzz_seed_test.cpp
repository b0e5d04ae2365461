// The seeds of the media fuzz target (fuzz/media_source.cpp): short WAV
// files of each sound form and short AVI files of each video codec with a
// sound track (one with ADPCM sound), written by our own writers (the WAV
// maker and the media layer's encoder); and the seeds of the walk of RIFF
// chunks (fuzz/riff_check.cpp), which the media target takes too.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media_fixture.h"
#include "platform/media/media_source.h"
#include "platform/media/riff_check.h"
#include "support/fuzz_seeds.h"

namespace kv::test {
namespace {

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

TEST(MediaFuzzSeeds, AreShortClipsOfEachFormOldProjectsHold) {
  ScratchFolder folder;
  FuzzSeeds seeds;
  WavSound pcm8 = RampSound(8000, 1, 100);
  pcm8.bits = 8;
  seeds.push_back({"pcm8.wav", makeWav(pcm8)});
  seeds.push_back({"pcm16_stereo.wav", makeWav(RampSound(11025, 2, 100))});
  const WavSound tone = toneSound(8000, 1, 100, 300.0);
  for (const auto& [name, codec] : {std::pair{"msadpcm.wav", media::AudioCodec::MsAdpcm},
                                    std::pair{"imaadpcm.wav", media::AudioCodec::ImaAdpcm}}) {
    const std::string path = folder.Path() + name;
    ASSERT_EQ(media::writeWav(path, Track(tone, codec)), "");
    seeds.push_back({name, FileBytes(path)});
  }
  const media::SoundTrack sound = Track(toneSound(8000, 1, 300, 200.0), media::AudioCodec::Pcm16);
  for (const auto& [name, codec] : {std::pair{"raw.avi", media::VideoCodec::Raw},
                                    std::pair{"cinepak.avi", media::VideoCodec::Cinepak},
                                    std::pair{"msvideo1.avi", media::VideoCodec::MsVideo1},
                                    std::pair{"mjpeg.avi", media::VideoCodec::Mjpeg}}) {
    const std::string path = folder.Path() + name;
    ASSERT_EQ(WriteColourAvi(path, codec, 3, 10, 16, 16, &sound), "");
    seeds.push_back({name, FileBytes(path)});
  }
  // ADPCM sound inside an AVI: its header is checked against its data as a
  // WAV file's is.
  const media::SoundTrack adpcm = Track(toneSound(8000, 1, 300, 200.0), media::AudioCodec::MsAdpcm);
  const std::string path = folder.Path() + "raw_msadpcm.avi";
  ASSERT_EQ(WriteColourAvi(path, media::VideoCodec::Raw, 3, 10, 16, 16, &adpcm), "");
  seeds.push_back({"raw_msadpcm.avi", FileBytes(path)});
  // Every form our writers make passes the open's checks of its header.
  for (const auto& [name, bytes] : seeds)
    EXPECT_TRUE(media::MediaSource().openBytes(bytes)) << name;
  ExpectCommittedSeeds("media_source", seeds);
}

// Small RIFF files at the bounds of the walk of their chunks, seeds of the
// walk's own target and of the media target: "rec " lists inside one
// another (within the depth bound and past it), a WAV of many empty chunks
// before its data, an AVI of one stream list more than it may give.
TEST(RiffFuzzSeeds, StandAtTheWalksBounds) {
  std::vector<RiffBytes> empties(64, RiffChunk("JUNK", {}));
  empties.insert(empties.begin(), WavFormat(16000));
  empties.push_back(RiffChunk("data", RiffBytes(200, 0x11)));
  const FuzzSeeds seeds = {
      {"rec_lists.avi", NestedAvi(3)},
      {"rec_lists_too_deep.avi", NestedAvi(media::kMaxRiffDepth)},
      {"empty_chunks.wav", RiffFile("WAVE", empties)},
      {"empty_streams.avi",
       RiffFile("AVI ", {RiffList("hdrl", std::vector<RiffBytes>(media::kMaxAviStreams + 1,
                                                                 RiffList("strl", {})))})},
  };
  const std::string refusals[] = {"", "The AVI's chunks are nested more than 16 lists deep", "",
                                  "The AVI gives more than 100 streams"};
  for (size_t i = 0; i < seeds.size(); ++i) {
    const std::vector<uint8_t>& bytes = seeds[i].second;
    const media::RiffCheck check = media::CheckRiff(
        [&bytes](uint64_t at, uint8_t* out, size_t n) {
          n = at < bytes.size() ? std::min<size_t>(n, bytes.size() - at) : 0;
          std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, out);
          return n;
        },
        bytes.size(), false);
    EXPECT_EQ(check.refusal, refusals[i]) << seeds[i].first;
    EXPECT_EQ(check.warning, "") << seeds[i].first;
  }
  ExpectCommittedSeeds("riff_check", seeds);
  ExpectCommittedSeeds("media_source", seeds);
}

}  // namespace
}  // namespace kv::test
