// The seeds of the media fuzz target (fuzz/media_source.cpp): short WAV
// files of each sound form and short AVI files of each video codec with a
// sound track (one with ADPCM sound), written by our own writers (the WAV
// maker and the media layer's encoder).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media_fixture.h"
#include "platform/media/media_source.h"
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

}  // namespace
}  // namespace kv::test
