/*
 * Builds a PCM WAV file image in memory from a WavSound and can write it to disk. appendTone and
 * appendSilence add interleaved samples to a sound, and toneSound starts a new sound with one of
 * them. Samples are always held as 16-bit values, and makeWav narrows them to unsigned 8-bit only
 * when bits is 8.
 */
#include "support/wav_maker.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace kv::test {
namespace {

// Writes low byte first (little-endian), as RIFF requires.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> makeWav(const WavSound& sound) {
  // Any bits value other than 8 writes 16-bit samples.
  const int bytes = sound.bits == 8 ? 1 : 2;
  const auto data = static_cast<uint32_t>(sound.samples.size() * static_cast<size_t>(bytes));
  std::vector<uint8_t> out;
  out.reserve(44 + data + 1);
  PutTag(out, "RIFF");
  // Counts everything after this field: 4 for "WAVE", 24 for the fmt chunk, 8 for the data header,
  // the data, and the pad byte when data is odd; three 8-bit samples give 40.
  Put32(out, 36 + data + (data & 1));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, static_cast<uint32_t>(sound.channels));
  Put32(out, static_cast<uint32_t>(sound.rate));
  Put32(out, static_cast<uint32_t>(sound.rate * sound.channels * bytes));
  Put16(out, static_cast<uint32_t>(sound.channels * bytes));
  Put16(out, static_cast<uint32_t>(bytes * 8));
  PutTag(out, "data");
  Put32(out, data);
  for (int16_t s : sound.samples) {
    // Moves the top byte into unsigned range: -32768 becomes 0 and 0 becomes 128.
    if (bytes == 1)
      out.push_back(static_cast<uint8_t>((s >> 8) + 128));
    else
      Put16(out, static_cast<uint16_t>(s));
  }
  // The pad byte keeps the chunk even; it is left out of the data size.
  if (data & 1) out.push_back(0);
  return out;
}

bool writeWavFile(const std::string& path, const WavSound& sound) {
  const std::vector<uint8_t> bytes = makeWav(sound);
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // False if opening or writing failed.
  return static_cast<bool>(out);
}

void appendTone(WavSound& sound, double hz, int ms, int amplitude) {
  // Truncates: 10 ms at 22050 Hz is 220 frames.
  const int64_t frames = int64_t{sound.rate} * ms / 1000;
  // At 22050 Hz the fade is 110 frames; min keeps the lower gain when a tone is shorter than two
  // fades.
  const int64_t fade = std::max<int64_t>(int64_t{sound.rate} * 5 / 1000, 1);
  const double pi = std::acos(-1.0);
  for (int64_t i = 0; i < frames; ++i) {
    double gain = 1.0;
    if (i < fade) gain = static_cast<double>(i) / fade;
    if (frames - i < fade) gain = std::min(gain, static_cast<double>(frames - i) / fade);
    const double v = amplitude * gain * std::sin(2 * pi * hz * static_cast<double>(i) / sound.rate);
    for (int c = 0; c < sound.channels; ++c)
      sound.samples.push_back(static_cast<int16_t>(std::lround(v)));
  }
}

void appendSilence(WavSound& sound, int ms) {
  const int64_t frames = int64_t{sound.rate} * ms / 1000;
  sound.samples.resize(sound.samples.size() + static_cast<size_t>(frames * sound.channels), 0);
}

WavSound toneSound(int rate, int channels, int ms, double hz) {
  WavSound sound;
  sound.rate = rate;
  sound.channels = channels;
  if (hz > 0)
    appendTone(sound, hz, ms);
  else
    appendSilence(sound, ms);
  return sound;
}

}  // namespace kv::test
