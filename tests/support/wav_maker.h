#pragma once
// Writes PCM WAV bytes for fixtures, the demo's sound and benchmarks: a RIFF
// header, a "fmt " chunk and a "data" chunk of interleaved samples, 8-bit
// (unsigned) or 16-bit. Tones are made by code too.
#include <cstdint>
#include <string>
#include <vector>

namespace kv::test {

struct WavSound {
  int rate = 22050;
  int channels = 1;
  int bits = 16;                 // 8 or 16
  std::vector<int16_t> samples;  // interleaved; 8-bit output keeps the top byte
};

std::vector<uint8_t> makeWav(const WavSound& sound);
bool writeWavFile(const std::string& path, const WavSound& sound);

// A sine tone of hz at amplitude (0..32767), ms long, appended to samples
// in every channel, with a 5 ms fade at each end so it does not click.
void appendTone(WavSound& sound, double hz, int ms, int amplitude = 8000);
// Silence, ms long.
void appendSilence(WavSound& sound, int ms);
// A tone (or silence) of whole milliseconds, as a new sound.
WavSound toneSound(int rate, int channels, int ms, double hz = 440.0);

}  // namespace kv::test
