// The open-and-decode path of the media layer: WAV and AVI files of the
// kinds old projects hold, their lengths, samples and frames, seeks, and
// damaged or absurd files, which fail to open or end cleanly.
#include "platform/media/media_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "media_fixture.h"
#include "support/bmp_maker.h"

namespace kv::test {
namespace {

using media::AudioCodec;
using media::DecodedUnit;
using media::MediaSource;
using media::VideoCodec;

// Every unit of the source, in order.
std::vector<DecodedUnit> DecodeAll(MediaSource& source, int limit = 100000) {
  // Calls next() until it returns false or limit units have been gathered, reusing one DecodedUnit
  // and copying it into the vector each time. The limit stops a source that never ends: callers
  // that pass 5000 then check that fewer than 5000 came back.
  std::vector<DecodedUnit> units;
  DecodedUnit unit;
  while (static_cast<int>(units.size()) < limit && source.next(unit)) units.push_back(unit);
  return units;
}

// Joins the samples of the audio units in decode order and skips video units, so a stereo result
// keeps each unit's channel interleaving, as the seek test reads it with [0] and [1].
std::vector<int16_t> Sound(const std::vector<DecodedUnit>& units) {
  std::vector<int16_t> all;
  for (const DecodedUnit& u : units)
    if (u.kind == DecodedUnit::Kind::Audio)
      all.insert(all.end(), u.samples.begin(), u.samples.end());
  return all;
}

// The pointers point into units, so they are good only while that vector lives unchanged.
std::vector<const DecodedUnit*> Frames(const std::vector<DecodedUnit>& units) {
  std::vector<const DecodedUnit*> frames;
  for (const DecodedUnit& u : units)
    if (u.kind == DecodedUnit::Kind::Video) frames.push_back(&u);
  return frames;
}

class MediaSourceTest : public ::testing::Test {
 protected:
  // Names a file in this test's scratch folder by appending name to the folder's path.
  std::string Path(const std::string& name) { return folder.Path() + name; }
  ScratchFolder folder;
};

TEST_F(MediaSourceTest, PcmWavFilesGiveBackTheirSamplesAndLength) {
  const struct {
    int rate, channels, bits, ms;
  } cases[] = {{11025, 1, 8, 700}, {22050, 1, 16, 1234}, {44100, 2, 16, 500}};
  for (const auto& c : cases) {
    WavSound sound = RampSound(c.rate, c.channels, c.ms);
    sound.bits = c.bits;
    // The name depends only on the depth, so the two 16-bit cases share pcm16.wav and the second
    // overwrites the first.
    const std::string path = Path("pcm" + std::to_string(c.bits) + ".wav");
    ASSERT_TRUE(writeWavFile(path, sound));
    MediaSource source;
    ASSERT_TRUE(source.openFile(path)) << source.error();
    EXPECT_EQ(source.info().lengthMs, c.ms);
    EXPECT_TRUE(source.info().audio);
    EXPECT_FALSE(source.info().video);
    // The output is asked for in the file's own rate and channel count, which is why each sample
    // is compared exactly below.
    source.setAudioOutput(c.rate, c.channels);
    const std::vector<int16_t> out = Sound(DecodeAll(source));
    EXPECT_TRUE(source.error().empty()) << source.error();
    ASSERT_EQ(out.size(), sound.samples.size()) << c.rate;
    // In the 8-bit case the mask clears the low byte of the expected sample, so a ramp sample of
    // 0x1234 is expected back as 0x1200.
    for (size_t i = 0; i < out.size(); ++i) {
      // 8-bit files keep the top byte of each sample.
      const int16_t want =
          c.bits == 8 ? static_cast<int16_t>(sound.samples[i] & ~0xFF) : sound.samples[i];
      ASSERT_EQ(out[i], want) << "sample " << i << " of " << c.rate;
    }
  }
}

TEST_F(MediaSourceTest, AdpcmWavFilesDecodeCloseToTheirTone) {
  for (AudioCodec codec : {AudioCodec::MsAdpcm, AudioCodec::ImaAdpcm}) {
    const WavSound tone = toneSound(22050, 1, 800, 300.0);
    const std::string path = Path("adpcm.wav");
    // One path serves both codecs; the second write replaces the first file before it is opened.
    ASSERT_EQ(media::writeWav(path, Track(tone, codec)), "");
    MediaSource source;
    ASSERT_TRUE(source.openFile(path)) << source.error();
    EXPECT_NEAR(static_cast<double>(source.info().lengthMs), 800, 60);
    source.setAudioOutput(22050, 1);
    const std::vector<int16_t> out = Sound(DecodeAll(source));
    // Only the first tone.samples.size() samples are compared, so any decoded samples past them
    // are allowed.
    ASSERT_GE(out.size(), tone.samples.size());
    double error = 0;
    for (size_t i = 0; i < tone.samples.size(); ++i) error += std::abs(out[i] - tone.samples[i]);
    // The mean absolute difference per sample must stay under 400. The codecs are lossy, so exact
    // equality is not asked.
    EXPECT_LT(error / static_cast<double>(tone.samples.size()), 400) << static_cast<int>(codec);
  }
}

TEST_F(MediaSourceTest, AviFramesOfEachCodecComeInOrderAtTheirTimes) {
  for (VideoCodec codec :
       {VideoCodec::Raw, VideoCodec::Cinepak, VideoCodec::MsVideo1, VideoCodec::Mjpeg}) {
    const std::string path = Path("video.avi");
    ASSERT_EQ(WriteColourAvi(path, codec, 12, 10, 64, 48), "");
    MediaSource source;
    ASSERT_TRUE(source.openFile(path)) << source.error();
    // Twelve frames at ten a second: 12 × 100 ms = 1200 ms, and frame i's time is i × 100 ms.
    EXPECT_EQ(source.info().lengthMs, 1200);
    EXPECT_EQ(source.info().width, 64);
    EXPECT_EQ(source.info().height, 48);
    EXPECT_DOUBLE_EQ(source.info().frameRate, 10.0);
    // Frames scaled to the size asked for.
    source.setVideoOutput(32, 24);
    const std::vector<DecodedUnit> units = DecodeAll(source);
    const auto frames = Frames(units);
    ASSERT_EQ(frames.size(), 12u) << static_cast<int>(codec);
    // Column 16 is checked at rows 0, 12 and 23, the top, middle and bottom of the 24-row scaled
    // frame, so a frame stored upside down shows up as a wrong colour.
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(frames[i]->ptsMs, i * 100);
      ASSERT_EQ(frames[i]->frame.width(), 32);
      ASSERT_EQ(frames[i]->frame.height(), 24);
      // Raw frames keep their rows the right way up: the top row is frame i's too.
      for (int y : {0, 12, 23})
        EXPECT_TRUE(CloseColour(frames[i]->frame.pixel(16, y), FrameColour(i)))
            << "codec " << static_cast<int>(codec) << " frame " << i << " row " << y << ": "
            << std::hex << frames[i]->frame.pixel(16, y);
    }
  }
}

TEST_F(MediaSourceTest, AnAviSoundTrackDecodesWithItsFrames) {
  const WavSound ramp = RampSound(22050, 1, 1000);
  const media::SoundTrack track = Track(ramp, AudioCodec::Pcm16);
  const std::string path = Path("both.avi");
  ASSERT_EQ(WriteColourAvi(path, VideoCodec::Mjpeg, 10, 10, 64, 48, &track), "");
  MediaSource source;
  ASSERT_TRUE(source.openFile(path)) << source.error();
  EXPECT_TRUE(source.info().audio);
  EXPECT_TRUE(source.info().video);
  // Ten frames at ten a second and a 1000 ms ramp give the same 1000 ms. Pcm16 is lossless, so the
  // joined sound must equal the ramp exactly.
  EXPECT_EQ(source.info().lengthMs, 1000);
  source.setAudioOutput(22050, 1);
  const std::vector<DecodedUnit> units = DecodeAll(source);
  EXPECT_EQ(Frames(units).size(), 10u);
  EXPECT_EQ(Sound(units), ramp.samples);
}

TEST_F(MediaSourceTest, ASeekCutsTheSoundToTheSampleAndShowsTheFrameAtTheTarget) {
  const WavSound ramp = RampSound(22050, 2, 1000);
  ASSERT_TRUE(writeWavFile(Path("ramp.wav"), ramp));
  MediaSource sound;
  ASSERT_TRUE(sound.openFile(Path("ramp.wav")));
  sound.setAudioOutput(22050, 2);
  // Targets go forward and back on one source, so each seek must work from wherever the last one
  // left the stream.
  for (int64_t target : {500, 123, 0, 999}) {
    ASSERT_TRUE(sound.seek(target));
    DecodedUnit unit;
    ASSERT_TRUE(sound.next(unit));
    EXPECT_EQ(unit.ptsMs, target);
    // The sample index is truncated. For 123 ms, 22050 × 123 / 1000 = 2712150 / 1000 = 2712, so
    // the first unit after the seek must start with frame 2712 of the ramp in both channels.
    const int64_t k = 22050 * target / 1000;
    ASSERT_FALSE(unit.samples.empty());
    EXPECT_EQ(unit.samples[0], RampSample(k, 0)) << target;
    EXPECT_EQ(unit.samples[1], RampSample(k, 1)) << target;
  }

  ASSERT_EQ(WriteColourAvi(Path("seek.avi"), VideoCodec::Mjpeg, 10), "");
  MediaSource video;
  ASSERT_TRUE(video.openFile(Path("seek.avi")));
  for (int64_t target : {450, 100, 900, 0}) {
    ASSERT_TRUE(video.seek(target));
    DecodedUnit unit;
    ASSERT_TRUE(video.next(unit));
    ASSERT_EQ(unit.kind, DecodedUnit::Kind::Video);
    // The frame's time must be the target itself, not the frame's own start. For 450 ms the pixel
    // must still show frame 450 / 100 = 4.
    EXPECT_EQ(unit.ptsMs, target);
    EXPECT_TRUE(CloseColour(unit.frame.pixel(10, 10), FrameColour(static_cast<int>(target / 100))))
        << target;
  }
}

// Outside bytes: each case fails to open with a reason, never crashes.
TEST_F(MediaSourceTest, DamagedOrAbsurdMediaFailsToOpenWithAReason) {
  const std::vector<uint8_t> wav = makeWav(RampSound(8000, 1, 200));
  ASSERT_EQ(WriteColourAvi(Path("good.avi"), VideoCodec::Raw, 3), "");
  const std::vector<uint8_t> avi = ReadBytes(Path("good.avi"));
  std::vector<uint8_t> garbage(1500);
  // A fixed byte pattern, so that a failing case can be repeated exactly.
  for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = static_cast<uint8_t>(i * 131 + 7);

  // The bytes are taken by value, so each case patches its own copy and wav, avi and stereo stay
  // whole for the cases after it.
  auto patched = [](std::vector<uint8_t> bytes, auto change) {
    change(bytes);
    return bytes;
  };
  // These are offsets of chunk data. In the WAV format chunk, +0 is the format tag, +2 the
  // channels, +4 the rate, +12 the block size and +14 the bits a sample. In the AVI strf, +4 is
  // the width and +8 the height.
  const size_t fmt = ChunkData(wav, "fmt ");
  const size_t strf = ChunkData(avi, "strf");
  // Headers that contradict their data: a stereo 16-bit PCM sound, an AVI
  // of three frames with a PCM sound track (its "strh" headers: the
  // video's, then the sound's, the stream length at 32).
  const std::vector<uint8_t> stereo = makeWav(RampSound(8000, 2, 200));
  const size_t stereo_fmt = ChunkData(stereo, "fmt ");
  const media::SoundTrack track = Track(RampSound(8000, 1, 300), AudioCodec::Pcm16);
  ASSERT_EQ(WriteColourAvi(Path("sound.avi"), VideoCodec::Cinepak, 3, 10, 16, 16, &track), "");
  const std::vector<uint8_t> with_sound = ReadBytes(Path("sound.avi"));
  const size_t video_strh = ChunkData(with_sound, "strh");
  const size_t sound_strh = ChunkData(with_sound, "strh", video_strh);
  // Both unpatched files must open, so each refusal below comes from its one patch.
  ASSERT_TRUE(MediaSource().openBytes(stereo));
  ASSERT_TRUE(MediaSource().openBytes(with_sound));
  // Several contradictions are worked out from the stereo file's own format. Two 16-bit channels
  // make blocks of 4 bytes, so 3 channels would need 6, and a block of 3 fits neither.
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"a bare RIFF tag", {'R', 'I', 'F', 'F'}},
      {"garbage", garbage},
      {"a header cut short", std::vector<uint8_t>(wav.begin(), wav.begin() + 30)},
      {"no channels", patched(wav, [&](auto& b) { Put16(b, fmt + 2, 0); })},
      {"a thousand channels", patched(wav, [&](auto& b) { Put16(b, fmt + 2, 1000); })},
      {"a rate of 0", patched(wav, [&](auto& b) { Put32(b, fmt + 4, 0); })},
      {"frames 100000 wide", patched(avi, [&](auto& b) { Put32(b, strf + 4, 100000); })},
      {"frames 60000 by 60000", patched(avi,
                                        [&](auto& b) {
                                          // Both sides are patched, so the area is 60000 × 60000 =
                                          // 3.6 billion pixels, more than a 32-bit signed int can
                                          // count.
                                          Put32(b, strf + 4, 60000);
                                          Put32(b, strf + 8, 60000);
                                        })},
      {"a picture called a sound", makeBmp(gfx::Bitmap(8, 8))},
      {"an ADPCM format tag on PCM data",
       patched(stereo, [&](auto& b) { Put16(b, stereo_fmt, 2); })},
      {"7 bits a sample", patched(stereo, [&](auto& b) { Put16(b, stereo_fmt + 14, 7); })},
      {"3 channels in blocks of 4 bytes",
       patched(stereo, [&](auto& b) { Put16(b, stereo_fmt + 2, 3); })},
      {"blocks of 3 bytes", patched(stereo, [&](auto& b) { Put16(b, stereo_fmt + 12, 3); })},
      {"an AVI video stream of length 0",
       patched(with_sound, [&](auto& b) { Put32(b, video_strh + 32, 0); })},
      {"an AVI sound stream of length 0",
       patched(with_sound, [&](auto& b) { Put32(b, sound_strh + 32, 0); })},
  };
  for (const auto& c : cases) {
    MediaSource source;
    // After a failed open, the source must hold a reason and must give no unit from next().
    EXPECT_FALSE(source.openBytes(c.bytes)) << c.name;
    EXPECT_FALSE(source.error().empty()) << c.name;
    DecodedUnit unit;
    EXPECT_FALSE(source.next(unit)) << c.name;
  }
}

// Files that open but do not hold what they say: decoding ends cleanly.
TEST_F(MediaSourceTest, TruncatedOrMislabelledMediaDecodesWhatItHoldsAndEnds) {
  const std::vector<uint8_t> wav = makeWav(RampSound(8000, 1, 1000));
  ASSERT_EQ(WriteColourAvi(Path("cut.avi"), VideoCodec::Mjpeg, 20), "");
  const std::vector<uint8_t> avi = ReadBytes(Path("cut.avi"));
  const size_t strh = ChunkData(avi, "strh");
  const size_t avih = ChunkData(avi, "avih");
  // All three timing fields are zeroed, so no frame rate can come from the headers. If the file
  // opens anyway, the source must still report a rate above zero.
  std::vector<uint8_t> no_rate = avi;
  Put32(no_rate, avih, 0);       // no time per frame
  Put32(no_rate, strh + 20, 0);  // scale 0
  Put32(no_rate, strh + 24, 0);  // rate 0
  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    bool video;
  } cases[] = {
      {"a WAV cut in its data", std::vector<uint8_t>(wav.begin(), wav.begin() + 3000), false},
      {"an AVI cut in half", std::vector<uint8_t>(avi.begin(), avi.begin() + avi.size() / 2), true},
      {"an AVI of no frame rate", no_rate, true},
  };
  for (const auto& c : cases) {
    MediaSource source;
    // Either outcome is accepted for these files: a refusal that gives a reason, or a decode that
    // stops.
    if (!source.openBytes(c.bytes)) {
      EXPECT_FALSE(source.error().empty()) << c.name;
      continue;
    }
    if (c.video) {
      EXPECT_GT(source.info().frameRate, 0) << c.name;
    }
    const std::vector<DecodedUnit> units = DecodeAll(source, 5000);
    EXPECT_LT(units.size(), 5000u) << c.name;
    // Decoding must have stopped either at the end or on an error that it reports.
    EXPECT_TRUE(source.atEnd() || !source.error().empty()) << c.name;
    // Starting at -1 lets a first frame at 0 pass. After it, frame times may repeat but never go
    // back.
    int64_t last = -1;
    for (const DecodedUnit* f : Frames(units)) {
      EXPECT_GE(f->ptsMs, last) << c.name;
      last = f->ptsMs;
    }
  }
}

// Files whose headers contradict what they hold: one cut short opens with
// the length of what it holds and a warning, one that makes no sense does
// not open; both name the file. Whole files say nothing.
TEST_F(MediaSourceTest, HeadersThatPromiseMoreThanTheFileHoldsAreSaidNamingTheFile) {
  for (const DamagedMedia& c : WriteDamagedMedia(folder.Path())) {
    SCOPED_TRACE(c.name);
    MediaSource source;
    const bool opened = source.openFile(c.path);
    ASSERT_EQ(opened, c.opens) << source.error();
    const std::string& said = opened ? source.warning() : source.error();
    // rfind with a start of 0 is a starts-with test: the line must begin with the file's path and
    // ": ".
    EXPECT_EQ(said.rfind(c.path + ": ", 0), 0u) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
    if (!opened) continue;
    EXPECT_TRUE(source.error().empty());
    // A negative lengthMs in a case skips the exact length check, leaving only the 2000 ms bound
    // below.
    if (c.lengthMs >= 0) {
      EXPECT_EQ(source.info().lengthMs, c.lengthMs);
    }
    EXPECT_LE(source.info().lengthMs, 2000);  // never the header's promise
    // What it holds plays to its end.
    const std::vector<DecodedUnit> units = DecodeAll(source, 5000);
    EXPECT_FALSE(units.empty());
    EXPECT_TRUE(source.atEnd()) << source.error();
  }
  // Only whole.wav is written here. whole.avi comes from the WriteDamagedMedia call above, which
  // writes into the same folder.
  ASSERT_TRUE(writeWavFile(Path("whole.wav"), RampSound(8000, 1, 300)));
  for (const char* whole : {"whole.avi", "whole.wav"}) {
    MediaSource source;
    ASSERT_TRUE(source.openFile(Path(whole))) << source.error();
    EXPECT_EQ(source.warning(), "") << whole;
    // whole[6] is the letter after "whole.": 'a' picks the AVI's 2000 ms, and 'w' picks the WAV's
    // 300 ms.
    EXPECT_EQ(source.info().lengthMs, whole[6] == 'a' ? 2000 : 300) << whole;
  }
}

}  // namespace
}  // namespace kv::test
