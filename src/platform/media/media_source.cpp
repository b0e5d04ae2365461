/*
 * Demuxes and decodes a WAV or AVI clip, from a file or from memory, through FFmpeg. Sound comes
 * out as interleaved 16-bit samples at the output rate, and video as 32-bit bitmaps with a cleared
 * top byte. openFile and openBytes first run the RIFF check, then open the container; finishOpen
 * picks and validates the streams and fixes the length. next reads packets, feeds the wanted
 * decoders, and lets State turn the frames into a queue of units. seek flushes everything and sets
 * a cut point, so sound is trimmed to the sample and the frame covering the target is kept. The
 * output size and rate are read afresh on each call to next.
 */
#include "platform/media/media_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/media/ffmpeg_error.h"
#include "platform/media/riff_check.h"

namespace kv::media {
namespace {

// 16 KiB read buffer for memory input, 1 MiB of probing, and at most 5 s of stream analysis at
// open.
constexpr int kIoBufferSize = 1 << 14;
constexpr int64_t kProbeBytes = 1 << 20;
constexpr int64_t kAnalyzeMicroseconds = 5'000'000;

// FFmpeg speaks through our error texts, never on standard error.
void QuietLibraries() {
  // call_once sets the log level a single time, however many sources are made and on whatever
  // thread.
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

int64_t ToMs(int64_t value, AVRational base) {
  // A missing timestamp or an unusable base reads as 0 ms. Otherwise, for example, 90000 in base
  // 1/90000 is 1000 ms.
  if (value == AV_NOPTS_VALUE || base.den == 0) return 0;
  return av_rescale_q(value, base, AVRational{1, 1000});
}

bool FrameSizeAllowed(int64_t width, int64_t height) {
  // Each side must be positive and within kMaxFrameSide, and the area within kMaxFramePixels. The
  // product is taken in 64 bits.
  return width > 0 && height > 0 && width <= MediaSource::kMaxFrameSide &&
         height <= MediaSource::kMaxFrameSide && width * height <= MediaSource::kMaxFramePixels;
}

}  // namespace

// The bytes of a source opened from memory, read through FFmpeg's I/O (named
// outside the anonymous namespace: the source's state holds one).
struct MemoryInput {
  // A copy of the media and the current read offset into it.
  std::vector<uint8_t> bytes;
  size_t at = 0;

  static int Read(void* opaque, uint8_t* buffer, int size) {
    auto* in = static_cast<MemoryInput*>(opaque);
    if (size <= 0) return 0;
    const size_t left = in->bytes.size() - in->at;
    // Once the offset reaches the end, FFmpeg is told EOF rather than given 0 bytes.
    if (left == 0) return AVERROR_EOF;
    const size_t n = std::min(left, static_cast<size_t>(size));
    std::memcpy(buffer, in->bytes.data() + in->at, n);
    in->at += n;
    return static_cast<int>(n);
  }
  static int64_t Seek(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const auto size = static_cast<int64_t>(in->bytes.size());
    int64_t to = 0;
    // The force flag is masked off, so it only selects among the usual cases. AVSEEK_SIZE asks for
    // the total size without moving the offset.
    switch (whence & ~AVSEEK_FORCE) {
      case AVSEEK_SIZE:
        return size;
      case SEEK_SET:
        to = offset;
        break;
      case SEEK_CUR:
        to = static_cast<int64_t>(in->at) + offset;
        break;
      case SEEK_END:
        to = size + offset;
        break;
      default:
        return AVERROR(EINVAL);
    }
    // Offsets before the start or past the end are refused. An offset equal to the size is
    // allowed, and the next Read then gives EOF.
    if (to < 0 || to > size) return AVERROR(EINVAL);
    in->at = static_cast<size_t>(to);
    return to;
  }
};

struct MediaSource::State {
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  std::unique_ptr<MemoryInput> memory;
  AVCodecContext* audio = nullptr;
  AVCodecContext* video = nullptr;
  // The chosen stream indexes; -1 means none was chosen, or none exists.
  int audioStream = -1;
  int videoStream = -1;
  AVRational audioBase{0, 1};
  AVRational videoBase{0, 1};
  int64_t audioStart = 0;  // stream start times, in their bases
  int64_t videoStart = 0;
  SwrContext* resampler = nullptr;
  // The resampler's output and input settings when it was built. convertAudio rebuilds it when any
  // of them differs from the frame in hand.
  int resampleRate = 0;
  int resampleChannels = 0;
  SwsContext* scaler = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  // A frame before the seek target, held until the frame after it shows
  // that it is the one covering the target.
  AVFrame* held = nullptr;
  bool holding = false;
  int64_t heldPts = 0;
  std::deque<DecodedUnit> pending;
  int64_t dropBeforeMs = -1;    // after a seek: units before it are cut
  int64_t nextAudioSample = 0;  // for sound without time stamps, at the output rate
  int64_t nextVideoMs = 0;
  // Set once both decoders have been drained at the end of input, so the next step emits any held
  // frame and ends.
  bool flushed = false;
  int resampleInputRate = 0;
  int resampleInputChannels = 0;
  int resampleInputFormat = -1;

  struct Output {
    int rate;
    int channels;
    int width;
    int height;
  };
  void convertAudio(const AVFrame* decoded, const Output& out);
  bool convertVideo(const AVFrame* decoded, int64_t ptsMs, const Output& out);
  void takeVideo(AVFrame* decoded, const Output& out, double frameRate);
  void emitHeld(const Output& out);
  void receive(AVCodecContext* decoder, bool isAudio, const Output& out, double frameRate);
  void drain(AVCodecContext* decoder, bool isAudio, const Output& out, double frameRate);

  // Everything FFmpeg gave is freed before the container closes. The custom I/O context is freed
  // last through its own buffer pointer, because FFmpeg may have replaced that buffer.
  ~State() {
    sws_freeContext(scaler);
    swr_free(&resampler);
    av_frame_free(&held);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&audio);
    avcodec_free_context(&video);
    avformat_close_input(&format);
    if (io != nullptr) {
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
};

MediaSource::MediaSource() { QuietLibraries(); }
MediaSource::~MediaSource() = default;

bool MediaSource::isOpen() const { return s_ != nullptr; }

void MediaSource::close() {
  // Dropping the state frees every FFmpeg object in one step. The output and wanted settings are
  // kept for the next open.
  s_.reset();
  info_ = SourceInfo{};
  ended_ = false;
}

bool MediaSource::fail(std::string text) {
  error_ = std::move(text);
  return false;
}

namespace {

// The RIFF check of a file; a name ending in ".wav" says it is a sound.
RiffCheck CheckFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Returning an empty result leaves the decision to the demuxer, whose error text names the
  // cause.
  if (!in) return {};  // the demuxer says why it cannot be opened
  std::error_code failed;
  const auto size = std::filesystem::file_size(path, failed);
  if (failed) return {};
  const bool sound = path.size() >= 4 && [&] {
    std::string end = path.substr(path.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".wav";
  }();
  return CheckRiff(
      [&in](uint64_t at, uint8_t* out, size_t n) {
        // The stream state is cleared before each seek, so a short read near the end does not
        // block later reads at lower offsets. The count returned is what was actually read.
        in.clear();
        in.seekg(static_cast<std::streamoff>(at));
        in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(n));
        return static_cast<size_t>(in.gcount());
      },
      size, sound);
}

AVDictionary* OpenOptions() {
  AVDictionary* options = nullptr;
  av_dict_set_int(&options, "probesize", kProbeBytes, 0);
  av_dict_set_int(&options, "analyzeduration", kAnalyzeMicroseconds, 0);
  // Only the WAV and AVI demuxers and the plain file protocol are allowed.
  av_dict_set(&options, "format_whitelist", "wav,avi", 0);
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  return options;
}

}  // namespace

bool MediaSource::openFile(const std::string& path) {
  close();
  error_.clear();
  warning_.clear();
  const RiffCheck check = CheckFile(path);
  if (!check.refusal.empty()) return fail(path + ": " + check.refusal);
  // A warning keeps the file usable; the check's presentMs later shortens the length to what the
  // file holds.
  if (!check.warning.empty()) warning_ = path + ": " + check.warning;
  s_ = std::make_unique<State>();
  AVDictionary* options = OpenOptions();
  const int r = avformat_open_input(&s_->format, path.c_str(), nullptr, &options);
  av_dict_free(&options);
  if (r < 0) {
    s_.reset();
    return fail(path + ": Cannot open the file: " + ErrorText(r));
  }
  if (finishOpen(check.presentMs)) return true;
  warning_.clear();
  // Errors from finishOpen carry no path, so it is added here to name the file.
  error_ = path + ": " + error_;
  return false;
}

bool MediaSource::openBytes(std::span<const uint8_t> bytes) {
  close();
  error_.clear();
  warning_.clear();
  const RiffCheck check = CheckRiff(
      [bytes](uint64_t at, uint8_t* out, size_t n) {
        if (at >= bytes.size()) return size_t{0};
        n = std::min<size_t>(n, bytes.size() - at);
        std::memcpy(out, bytes.data() + at, n);
        return n;
      },
      bytes.size(), false);
  if (!check.refusal.empty()) return fail(check.refusal);
  warning_ = check.warning;
  s_ = std::make_unique<State>();
  s_->memory = std::make_unique<MemoryInput>();
  // The bytes are copied, so the caller's span need not outlive the source.
  s_->memory->bytes.assign(bytes.begin(), bytes.end());
  auto* buffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
  s_->io = avio_alloc_context(buffer, kIoBufferSize, 0, s_->memory.get(), &MemoryInput::Read,
                              nullptr, &MemoryInput::Seek);
  s_->format = avformat_alloc_context();
  if (buffer == nullptr || s_->io == nullptr || s_->format == nullptr) {
    // Until the I/O context exists, the buffer is freed by hand. Once it exists, the context owns
    // the buffer and ~State frees it.
    if (s_->io == nullptr) av_free(buffer);
    s_.reset();
    return fail("Out of memory");
  }
  // Setting pb before opening makes FFmpeg read through MemoryInput rather than open a path.
  s_->format->pb = s_->io;
  AVDictionary* options = OpenOptions();
  const int r = avformat_open_input(&s_->format, nullptr, nullptr, &options);
  av_dict_free(&options);
  if (r < 0) {
    // On failure, avformat_open_input has already freed the format context and set it to null.
    s_.reset();
    return fail("Cannot read the media: " + ErrorText(r));
  }
  if (finishOpen(check.presentMs)) return true;
  warning_.clear();
  return false;
}

namespace {

AVCodecContext* OpenDecoder(AVStream* stream, std::string& error) {
  const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
  if (codec == nullptr) {
    error = "No decoder for the codec " + std::string(avcodec_get_name(stream->codecpar->codec_id));
    return nullptr;
  }
  AVCodecContext* context = avcodec_alloc_context3(codec);
  if (context == nullptr) {
    error = "Out of memory";
    return nullptr;
  }
  int r = avcodec_parameters_to_context(context, stream->codecpar);
  // A single thread keeps decoding on the caller's thread. max_pixels makes the decoder refuse
  // frames larger than the source's own limit.
  context->thread_count = 1;
  context->max_pixels = MediaSource::kMaxFramePixels;
  context->pkt_timebase = stream->time_base;
  // Opening is skipped when copying the parameters failed, so one error text covers both steps.
  if (r >= 0) r = avcodec_open2(context, codec, nullptr);
  if (r < 0) {
    error = "Cannot open the decoder: " + ErrorText(r);
    avcodec_free_context(&context);
    return nullptr;
  }
  return context;
}

// Why a chosen stream's header contradicts the data it describes; empty
// when it does not. Sound: PCM whose sample width or block size is not what
// its format and channels make (a PCM header given 7 bits, or 3 channels in
// blocks of 4 bytes), ADPCM that is not 4 bits a sample (a PCM header given
// an ADPCM format tag) or whose block cannot hold its channels' headers.
// AVI: a stream whose stated length is 0 while its index holds entries.
std::string HeaderContradiction(const AVFormatContext* format, const AVStream* stream) {
  const AVCodecParameters* p = stream->codecpar;
  const bool sound = p->codec_type == AVMEDIA_TYPE_AUDIO;
  if (sound) {
    const int64_t channels = p->ch_layout.nb_channels;
    const int64_t bits = p->bits_per_coded_sample;
    const int64_t block = p->block_align;
    const std::string form = std::string(avcodec_get_name(p->codec_id)) + ", " +
                             std::to_string(bits) + " bits a sample, " + std::to_string(channels) +
                             " channels, blocks of " + std::to_string(block) + " bytes";
    // The codec ids from the first audio id up to IMA QT are the PCM kinds. For them, the header
    // must match the codec's fixed width: 16-bit stereo needs 16 bits and blocks of 4 bytes.
    const bool pcm =
        p->codec_id >= AV_CODEC_ID_FIRST_AUDIO && p->codec_id < AV_CODEC_ID_ADPCM_IMA_QT;
    const int64_t width = av_get_bits_per_sample(p->codec_id);
    bool sound_fits = true;
    if (pcm && width > 0)
      sound_fits = bits == width && block == channels * width / 8;
    else if (p->codec_id == AV_CODEC_ID_ADPCM_MS)
      sound_fits = bits == 4 && block >= 7 * channels;
    else if (p->codec_id == AV_CODEC_ID_ADPCM_IMA_WAV)
      sound_fits = bits == 4 && block >= 4 * channels;
    if (!sound_fits) return "The sound's header contradicts its data (" + form + ")";
  }
  // Only an AVI stream whose frame count is 0 is compared with its index.
  if (std::strcmp(format->iformat->name, "avi") == 0 && stream->nb_frames == 0) {
    const int entries = avformat_index_get_entries_count(stream);
    if (entries > 0)
      return std::string("The AVI's ") + (sound ? "sound" : "video") +
             " stream has a length of 0 and " + std::to_string(entries) + " index entries";
  }
  return {};
}

double UsableRate(AVRational rate) {
  if (rate.num <= 0 || rate.den <= 0) return 0;
  const double fps = av_q2d(rate);
  // Rates outside 1 to 240 fps count as unusable: 1000/1 gives 0, and the caller then tries the
  // next source of a rate.
  return fps >= 1.0 && fps <= 240.0 ? fps : 0;
}

}  // namespace

bool MediaSource::finishOpen(int64_t presentMs) {
  State& s = *s_;
  // Bounds how many streams the demuxer may create while probing.
  s.format->max_streams = 64;
  int r = avformat_find_stream_info(s.format, nullptr);
  if (r < 0) {
    s_.reset();
    return fail("Cannot read the streams: " + ErrorText(r));
  }
  std::string why;
  s.audioStream = av_find_best_stream(s.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
  s.videoStream = av_find_best_stream(s.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  // Video is validated before sound. A fault in either stream rejects the whole file rather than
  // keeping the other stream.
  if (s.videoStream >= 0) {
    AVStream* stream = s.format->streams[s.videoStream];
    const AVCodecParameters* p = stream->codecpar;
    if (!FrameSizeAllowed(p->width, p->height)) {
      const std::string size = std::to_string(p->width) + " by " + std::to_string(p->height);
      s_.reset();
      return fail("The video's frame size " + size + " is out of range");
    }
    why = HeaderContradiction(s.format, stream);
    if (why.empty()) s.video = OpenDecoder(stream, why);
    if (s.video == nullptr) {
      s_.reset();
      return fail(why);
    }
    s.videoBase = stream->time_base;
    s.videoStart = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    info_.video = true;
    info_.width = p->width;
    info_.height = p->height;
    double fps = UsableRate(stream->avg_frame_rate);
    if (fps == 0) fps = UsableRate(stream->r_frame_rate);
    // The average frame rate is tried first, then the real base rate, then the default. This frame
    // rate times video frames without timestamps.
    info_.frameRate = fps > 0 ? fps : kDefaultFrameRate;
  }
  if (s.audioStream >= 0) {
    AVStream* stream = s.format->streams[s.audioStream];
    const AVCodecParameters* p = stream->codecpar;
    const int channels = p->ch_layout.nb_channels;
    if (channels < 1 || channels > kMaxChannels || p->sample_rate < kMinSampleRate ||
        p->sample_rate > kMaxSampleRate) {
      const std::string form =
          std::to_string(channels) + " channels at " + std::to_string(p->sample_rate) + " Hz";
      s_.reset();
      return fail("The sound's form (" + form + ") is out of range");
    }
    why = HeaderContradiction(s.format, stream);
    if (why.empty()) s.audio = OpenDecoder(stream, why);
    if (s.audio == nullptr) {
      s_.reset();
      return fail(why);
    }
    s.audioBase = stream->time_base;
    s.audioStart = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    info_.audio = true;
    info_.sampleRate = p->sample_rate;
    info_.channels = channels;
  }
  if (!info_.audio && !info_.video) {
    s_.reset();
    return fail("The file holds neither sound nor video");
  }

  // The length: the container's, else the longest chosen stream's.
  int64_t length = -1;
  // The container's duration is in AV_TIME_BASE units (microseconds): 2,500,000 becomes 2500 ms.
  if (s.format->duration != AV_NOPTS_VALUE && s.format->duration > 0)
    length = av_rescale(s.format->duration, 1000, AV_TIME_BASE);
  for (int index : {s.audioStream, s.videoStream}) {
    // A stream's own duration is used only while no length has been found, sound before video.
    if (length >= 0 || index < 0) continue;
    const AVStream* stream = s.format->streams[index];
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0)
      length = ToMs(stream->duration, stream->time_base);
  }
  // A file cut short plays what it holds.
  if (presentMs >= 0 && (length < 0 || presentMs < length)) length = presentMs;
  if (length > kMaxLengthMs) {
    s_.reset();
    return fail("The length of the media is out of range");
  }
  // No length found leaves -1 here, which is stored as 0.
  info_.lengthMs = std::max<int64_t>(length, 0);

  s.packet = av_packet_alloc();
  s.frame = av_frame_alloc();
  // The held frame is allocated now, so takeVideo can reference into it without checking.
  s.held = av_frame_alloc();
  if (s.packet == nullptr || s.frame == nullptr || s.held == nullptr) {
    s_.reset();
    return fail("Out of memory");
  }
  ended_ = false;
  return true;
}

void MediaSource::setAudioOutput(int rate, int channels) {
  // Output channels are limited to mono or stereo, and the rate to the same range accepted from
  // files.
  outRate_ = std::clamp(rate, kMinSampleRate, kMaxSampleRate);
  outChannels_ = std::clamp(channels, 1, 2);
}

void MediaSource::setVideoOutput(int width, int height) {
  // A size of 0 by 0 means the frame's own size. So does any size outside the frame limits.
  const bool natural = width <= 0 || height <= 0 || !FrameSizeAllowed(width, height);
  outWidth_ = natural ? 0 : width;
  outHeight_ = natural ? 0 : height;
}

void MediaSource::setWanted(bool audio, bool video) {
  wantAudio_ = audio;
  wantVideo_ = video;
}

// ---- Decoding ----

void MediaSource::State::convertAudio(const AVFrame* decoded, const Output& out) {
  if (decoded->nb_samples <= 0 || decoded->sample_rate <= 0) return;
  // The resampler is rebuilt when the output settings change, or when the decoder's rate, channel
  // count or sample format changes between frames.
  if (resampler == nullptr || resampleRate != out.rate || resampleChannels != out.channels ||
      resampleInputRate != decoded->sample_rate ||
      resampleInputChannels != decoded->ch_layout.nb_channels ||
      resampleInputFormat != decoded->format) {
    swr_free(&resampler);
    AVChannelLayout layout;
    av_channel_layout_default(&layout, out.channels);
    const int r = swr_alloc_set_opts2(&resampler, &layout, AV_SAMPLE_FMT_S16, out.rate,
                                      const_cast<AVChannelLayout*>(&decoded->ch_layout),
                                      static_cast<AVSampleFormat>(decoded->format),
                                      decoded->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&layout);
    if (r < 0 || swr_init(resampler) < 0) {
      swr_free(&resampler);
      return;
    }
    resampleRate = out.rate;
    resampleChannels = out.channels;
    resampleInputRate = decoded->sample_rate;
    resampleInputChannels = decoded->ch_layout.nb_channels;
    resampleInputFormat = decoded->format;
  }
  // swr_get_out_samples counts the samples the resampler may still buffer plus this frame's, so
  // the unit is sized for the most it can give.
  const int room = swr_get_out_samples(resampler, decoded->nb_samples);
  if (room <= 0) return;
  DecodedUnit unit;
  unit.kind = DecodedUnit::Kind::Audio;
  // Sound is timed in samples at the output rate, so that a cut is exact.
  const int64_t stamp = decoded->best_effort_timestamp;
  // Timestamps are turned into sample positions at the output rate. For example, a stamp 22050
  // after start in base 1/22050, at 44100 Hz output, is sample 44100. Without a stamp, the sound
  // follows on from the last unit.
  const int64_t first =
      stamp != AV_NOPTS_VALUE
          ? std::max<int64_t>(av_rescale_q(stamp - audioStart, audioBase, AVRational{1, out.rate}),
                              0)
          : nextAudioSample;
  unit.samples.resize(static_cast<size_t>(room) * static_cast<size_t>(out.channels));
  auto* target = reinterpret_cast<uint8_t*>(unit.samples.data());
  const int got =
      swr_convert(resampler, &target, room, const_cast<const uint8_t**>(decoded->extended_data),
                  decoded->nb_samples);
  if (got <= 0) return;
  unit.samples.resize(static_cast<size_t>(got) * static_cast<size_t>(out.channels));
  nextAudioSample = first + got;
  int64_t start = first;
  if (dropBeforeMs >= 0) {
    // Sound before the seek target is cut off, to the sample.
    const int64_t cut = dropBeforeMs * out.rate / 1000;
    if (first < cut) {
      const int64_t drop = cut - first;
      if (drop >= got) return;
      unit.samples.erase(unit.samples.begin(),
                         unit.samples.begin() + static_cast<ptrdiff_t>(drop * out.channels));
      start = cut;
    }
  }
  unit.ptsMs = start * 1000 / out.rate;
  // Flooring can land a millisecond early. At 22050 Hz with a target of 1001, the cut is 22072,
  // and 22072 * 1000 / 22050 floors to 1000. A unit starting on the cut is therefore stamped with
  // the target itself.
  if (dropBeforeMs >= 0 && start == dropBeforeMs * out.rate / 1000) unit.ptsMs = dropBeforeMs;
  pending.push_back(std::move(unit));
}

bool MediaSource::State::convertVideo(const AVFrame* decoded, int64_t ptsMs, const Output& out) {
  // A frame outside the size limits, or with no pixel format, is dropped.
  if (!FrameSizeAllowed(decoded->width, decoded->height) || decoded->format < 0) return false;
  const int width = out.width > 0 ? out.width : decoded->width;
  const int height = out.height > 0 ? out.height : decoded->height;
  // The cached context is reused as long as the sizes and formats stay the same, and replaced when
  // they change.
  scaler = sws_getCachedContext(scaler, decoded->width, decoded->height,
                                static_cast<AVPixelFormat>(decoded->format), width, height,
                                AV_PIX_FMT_BGR0, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (scaler == nullptr) return false;
  DecodedUnit unit;
  unit.kind = DecodedUnit::Kind::Video;
  unit.ptsMs = ptsMs;
  // A failed resize drops the frame rather than emitting an empty picture.
  if (!unit.frame.resize(width, height, 0)) return false;
  uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(unit.frame.data()), nullptr, nullptr, nullptr};
  int strides[4] = {width * 4, 0, 0, 0};
  if (sws_scale(scaler, decoded->data, decoded->linesize, 0, decoded->height, planes, strides) <= 0)
    return false;
  // The padding byte is not ours to keep: pixels are 0x00RRGGBB.
  uint32_t* pixel = unit.frame.data();
  // The BGR0 fourth byte is cleared in every pixel.
  for (size_t i = 0, n = static_cast<size_t>(width) * static_cast<size_t>(height); i < n; ++i)
    pixel[i] &= 0x00FFFFFF;
  pending.push_back(std::move(unit));
  return true;
}

void MediaSource::State::takeVideo(AVFrame* decoded, const Output& out, double frameRate) {
  const int64_t stamp = decoded->best_effort_timestamp;
  const int64_t pts = stamp != AV_NOPTS_VALUE
                          ? std::max<int64_t>(ToMs(stamp - videoStart, videoBase), 0)
                          : nextVideoMs;
  // Frames without a timestamp follow one frame interval after the last one: 40 ms later at 25
  // fps.
  nextVideoMs = pts + static_cast<int64_t>(std::llround(1000.0 / frameRate));
  if (dropBeforeMs >= 0) {
    if (pts < dropBeforeMs) {
      // Before the target: kept until a later frame shows whether it is the one showing then.
      av_frame_unref(held);
      // Each earlier frame replaces the one held, so only the last frame before the target
      // survives.
      if (av_frame_ref(held, decoded) >= 0) {
        holding = true;
        heldPts = pts;
      }
      return;
    }
    // Example with target 1000: frames at 960 and then 1040 emit the 960 frame stamped 1000, then
    // 1040. Frames at 960 and then 1000 drop the 960 frame, because the frame at 1000 covers the
    // target itself.
    if (holding && pts > dropBeforeMs) emitHeld(out);
    holding = false;
    av_frame_unref(held);
  }
  convertVideo(decoded, pts, out);
}

void MediaSource::State::emitHeld(const Output& out) {
  if (!holding) return;
  holding = false;
  // The held frame is stamped no earlier than the target, because it is what shows there.
  convertVideo(held, std::max(heldPts, dropBeforeMs), out);
  av_frame_unref(held);
}

void MediaSource::State::receive(AVCodecContext* decoder, bool isAudio, const Output& out,
                                 double frameRate) {
  for (;;) {
    // The loop ends when the decoder needs more input (EAGAIN), reaches its end, or fails. Each
    // converted frame is unreferenced so the same AVFrame can be reused.
    const int r = avcodec_receive_frame(decoder, frame);
    if (r < 0) return;
    if (isAudio)
      convertAudio(frame, out);
    else
      takeVideo(frame, out, frameRate);
    av_frame_unref(frame);
  }
}

void MediaSource::State::drain(AVCodecContext* decoder, bool isAudio, const Output& out,
                               double frameRate) {
  // An empty packet puts the decoder into draining, so receive collects the frames it still
  // buffers.
  if (avcodec_send_packet(decoder, nullptr) >= 0) receive(decoder, isAudio, out, frameRate);
}

bool MediaSource::next(DecodedUnit& unit) {
  if (s_ == nullptr) return fail("The media is not open");
  State& s = *s_;
  // The output settings are read on each call, so a change takes effect from the next frame
  // converted.
  const State::Output out{outRate_, outChannels_, outWidth_, outHeight_};
  int packets = 0;
  int bad = 0;
  for (;;) {
    // Queued units are handed out first: one packet can yield several units, and the loop reads a
    // packet only once the queue is empty.
    if (!s.pending.empty()) {
      unit = std::move(s.pending.front());
      s.pending.pop_front();
      return true;
    }
    if (ended_) return false;
    if (s.flushed) {
      // Every decoder has given its last frame; a held frame is the last picture.
      s.emitHeld(out);
      ended_ = true;
      error_.clear();
      continue;
    }
    // This caps the packets read in one call, so a run of packets that gives nothing cannot hold
    // the caller for long.
    if (++packets > kMaxPacketsPerStep)
      return fail("The media gave no sound or picture in " + std::to_string(kMaxPacketsPerStep) +
                  " packets");
    const int r = av_read_frame(s.format, s.packet);
    if (r < 0) {
      // A read error that is not the end is retried a bounded number of times.
      if (r != AVERROR_EOF && !avio_feof(s.format->pb) && ++bad <= kMaxBadPackets) continue;
      // The end: the decoders give what they hold.
      if (s.audio != nullptr && wantAudio_) s.drain(s.audio, true, out, info_.frameRate);
      if (s.video != nullptr && wantVideo_) s.drain(s.video, false, out, info_.frameRate);
      s.flushed = true;
      continue;
    }
    const int index = s.packet->stream_index;
    const bool isAudio = index == s.audioStream && wantAudio_;
    const bool isVideo = index == s.videoStream && wantVideo_;
    if (isAudio || isVideo) {
      AVCodecContext* decoder = isAudio ? s.audio : s.video;
      // EAGAIN counts as accepted, so receive runs and takes the frames waiting in the decoder.
      const int sent = avcodec_send_packet(decoder, s.packet);
      if (sent < 0 && sent != AVERROR(EAGAIN)) {
        // A bad packet is skipped; a run of them ends decoding.
        if (++bad > kMaxBadPackets) {
          av_packet_unref(s.packet);
          return fail("The media is damaged: " + ErrorText(sent));
        }
      } else {
        bad = 0;
        s.receive(decoder, isAudio, out, info_.frameRate);
      }
    }
    av_packet_unref(s.packet);
  }
}

bool MediaSource::seek(int64_t ms) {
  if (s_ == nullptr) return fail("The media is not open");
  State& s = *s_;
  // The clamp keeps the target inside the clip: -50 becomes 0, and anything past the length
  // becomes the length.
  ms = std::clamp<int64_t>(ms, 0, std::max<int64_t>(info_.lengthMs, 0));
  // Seek by the video's time base when there is video (rounded down, so
  // that the frame showing at ms comes back), else by the sound's.
  const int index = s.videoStream >= 0 ? s.videoStream : s.audioStream;
  const AVRational base = s.format->streams[index]->time_base;
  const int64_t start = index == s.videoStream ? s.videoStart : s.audioStart;
  const int64_t target = start + av_rescale_q_rnd(ms, AVRational{1, 1000}, base, AV_ROUND_DOWN);
  // A backward seek lands on a key frame at or before the target, so decoding from there reaches
  // the frame covering it. The file-wide seek with target as its upper bound is the second try.
  int r = av_seek_frame(s.format, index, target, AVSEEK_FLAG_BACKWARD);
  if (r < 0) r = avformat_seek_file(s.format, index, INT64_MIN, target, target, 0);
  if (r < 0) {
    // No index to seek by: read again from the start and cut up to the target.
    r = avformat_seek_file(s.format, -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BYTE);
    if (r < 0) return fail("Cannot set the position: " + ErrorText(r));
  }
  if (s.audio != nullptr) avcodec_flush_buffers(s.audio);
  if (s.video != nullptr) avcodec_flush_buffers(s.video);
  // The resampler may hold samples from before the seek, so it is freed and rebuilt by the next
  // convertAudio.
  swr_free(&s.resampler);
  s.pending.clear();
  s.holding = false;
  av_frame_unref(s.held);
  s.flushed = false;
  s.dropBeforeMs = ms;
  // Untimed sound restarts at the target's sample: 1500 ms at 44100 Hz is sample 66150.
  s.nextAudioSample = ms * outRate_ / 1000;
  s.nextVideoMs = ms;
  ended_ = false;
  error_.clear();
  return true;
}

}  // namespace kv::media
