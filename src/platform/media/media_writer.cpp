/*
 * Writes AVI files (video with optional sound) and WAV files through FFmpeg's muxer and encoders.
 * writeAvi and writeWav check their input, then drive one Output through a fixed order: Begin
 * makes the container, AddVideo and AddSound open encoders and their streams, Start opens the file
 * and writes the header, WriteFrame and WriteSound feed the encoders, and Finish drains them and
 * writes the trailer. Every step returns an empty string on success or text saying what failed,
 * and the callers stop at the first text. Output owns every FFmpeg object and frees it in its
 * destructor, so an early return leaves nothing open.
 */
#include "platform/media/media_writer.h"

#include <algorithm>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include "platform/media/ffmpeg_error.h"
#include "platform/os/native_path.h"

namespace kv::media {
namespace {

// One opened encoder and the stream its packets go to; the context is freed here, while the stream
// belongs to the format context.
struct Encoder {
  AVCodecContext* context = nullptr;
  AVStream* stream = nullptr;
  ~Encoder() { avcodec_free_context(&context); }
};

// One file being written: the container with up to two encoded streams.
class Output {
 public:
  // Works in any state Begin or later steps left behind; pb is closed only for formats that write
  // through a file of their own, which is what Start opened.
  ~Output() {
    sws_freeContext(scaler_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    if (format_ != nullptr && (format_->oformat->flags & AVFMT_NOFILE) == 0 && format_->pb)
      avio_closep(&format_->pb);
    avformat_free_context(format_);
  }

  // The container is chosen by name ("avi" or "wav"); the path is kept so that Start can open the
  // file once all streams are added.
  std::string Begin(const std::string& path, const char* container) {
    av_log_set_level(AV_LOG_QUIET);
    const int r = avformat_alloc_output_context2(&format_, nullptr, container, path.c_str());
    if (r < 0 || format_ == nullptr) return "Cannot make the file: " + ErrorText(r);
    // The same input gives the same bytes (no version tags in the file).
    format_->flags |= AVFMT_FLAG_BITEXACT;
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (packet_ == nullptr || frame_ == nullptr) return "Out of memory";
    path_ = path;
    return {};
  }

  // Maps the codec to an encoder name and the pixel format that encoder is given. The time base is
  // one frame, so a frame's pts is its index; gop_size 1 makes every frame a key frame, and MJPEG
  // uses a fixed quantizer of 3.
  std::string AddVideo(const VideoTrack& video) {
    static constexpr struct {
      VideoCodec codec;
      const char* name;
      AVPixelFormat format;
    } kCodecs[] = {{VideoCodec::Raw, "rawvideo", AV_PIX_FMT_BGR24},
                   {VideoCodec::Cinepak, "cinepak", AV_PIX_FMT_RGB24},
                   {VideoCodec::MsVideo1, "msvideo1", AV_PIX_FMT_RGB555LE},
                   {VideoCodec::Mjpeg, "mjpeg", AV_PIX_FMT_YUVJ420P}};
    const auto* entry = std::find_if(std::begin(kCodecs), std::end(kCodecs),
                                     [&](const auto& c) { return c.codec == video.codec; });
    const AVCodec* codec = avcodec_find_encoder_by_name(entry->name);
    if (codec == nullptr) return std::string("No encoder ") + entry->name;
    std::string error = Open(video_, codec, [&](AVCodecContext* c) {
      c->width = video.width;
      c->height = video.height;
      // A rate of 0 or less becomes 1 frame a second, the same floor writeAvi uses for its sound
      // timing.
      c->time_base = AVRational{1, std::max(video.framesPerSecond, 1)};
      c->framerate = AVRational{std::max(video.framesPerSecond, 1), 1};
      c->pix_fmt = entry->format;
      c->gop_size = 1;
      if (video.codec == VideoCodec::Mjpeg) {
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * 3;
      }
    });
    if (!error.empty()) return error;
    // WriteFrame converts each picture into this format.
    videoFormat_ = entry->format;
    return {};
  }

  // The time base is one sample, so a frame's pts counts samples per channel; pcm_u8 takes
  // unsigned bytes and adpcm_ima_wav takes one plane per channel, which WriteSound follows.
  std::string AddSound(const SoundTrack& sound) {
    static constexpr struct {
      AudioCodec codec;
      const char* name;
      AVSampleFormat format;
    } kCodecs[] = {{AudioCodec::Pcm16, "pcm_s16le", AV_SAMPLE_FMT_S16},
                   {AudioCodec::Pcm8, "pcm_u8", AV_SAMPLE_FMT_U8},
                   {AudioCodec::MsAdpcm, "adpcm_ms", AV_SAMPLE_FMT_S16},
                   {AudioCodec::ImaAdpcm, "adpcm_ima_wav", AV_SAMPLE_FMT_S16P}};
    const auto* entry = std::find_if(std::begin(kCodecs), std::end(kCodecs),
                                     [&](const auto& c) { return c.codec == sound.codec; });
    const AVCodec* codec = avcodec_find_encoder_by_name(entry->name);
    if (codec == nullptr) return std::string("No encoder ") + entry->name;
    return Open(audio_, codec, [&](AVCodecContext* c) {
      c->sample_rate = sound.rate;
      // The default layout for the count, mono or stereo as SoundUsable allows.
      av_channel_layout_default(&c->ch_layout, sound.channels);
      c->sample_fmt = entry->format;
      c->time_base = AVRational{1, sound.rate};
    });
  }

  // Must follow every Add call, because the header describes all the streams.
  std::string Start() {
    int r = 0;
    if ((format_->oformat->flags & AVFMT_NOFILE) == 0)
      r = avio_open(&format_->pb, path_.c_str(), AVIO_FLAG_WRITE);
    if (r < 0) return "Cannot write the file: " + ErrorText(r);
    r = avformat_write_header(format_, nullptr);
    return r < 0 ? "Cannot write the header: " + ErrorText(r) : std::string();
  }

  // The Bitmap is read as 4 bytes a pixel in BGR0 order and converted with point sampling at the
  // same size, so only the pixel format changes. The frame buffer is made anew for each picture,
  // as the encoder may still hold the last one.
  std::string WriteFrame(const gfx::Bitmap& picture, int64_t index) {
    AVCodecContext* c = video_.context;
    av_frame_unref(frame_);
    frame_->format = videoFormat_;
    frame_->width = c->width;
    frame_->height = c->height;
    int r = av_frame_get_buffer(frame_, 0);
    if (r < 0) return "Out of memory";
    gfx::Bitmap sized = picture;
    if (sized.width() != c->width || sized.height() != c->height)
      sized = gfx::Bitmap(c->width, c->height, 0);
    scaler_ = sws_getCachedContext(scaler_, c->width, c->height, AV_PIX_FMT_BGR0, c->width,
                                   c->height, videoFormat_, SWS_POINT, nullptr, nullptr, nullptr);
    if (scaler_ == nullptr) return "Cannot convert the frame";
    const uint8_t* planes[4] = {reinterpret_cast<const uint8_t*>(sized.data()), nullptr, nullptr,
                                nullptr};
    const int strides[4] = {c->width * 4, 0, 0, 0};
    sws_scale(scaler_, planes, strides, 0, c->height, frame_->data, frame_->linesize);
    frame_->pts = index;
    return Encode(video_, frame_);
  }

  // Samples [from, to) of the interleaved sound, in frames of the encoder's size.
  std::string WriteSound(const SoundTrack& sound, int64_t& at, int64_t until) {
    AVCodecContext* c = audio_.context;
    // A frame_size of 0 means the encoder takes any count (PCM), so 1024 is sent at a time.
    const int chunk = c->frame_size > 0 ? c->frame_size : 1024;
    // Frames of all channels: 10 stereo samples give 5.
    const auto total = static_cast<int64_t>(sound.samples.size()) / sound.channels;
    until = std::min(until, total);
    while (at < until) {
      // An encoder with a fixed frame size gets whole frames (the last padded).
      const int n =
          static_cast<int>(c->frame_size > 0 ? chunk : std::min<int64_t>(chunk, until - at));
      av_frame_unref(frame_);
      frame_->format = c->sample_fmt;
      frame_->sample_rate = c->sample_rate;
      frame_->nb_samples = n;
      av_channel_layout_copy(&frame_->ch_layout, &c->ch_layout);
      if (av_frame_get_buffer(frame_, 0) < 0) return "Out of memory";
      for (int i = 0; i < n; ++i) {
        for (int ch = 0; ch < sound.channels; ++ch) {
          const int64_t k = (at + i) * sound.channels + ch;
          const int16_t v = k < static_cast<int64_t>(sound.samples.size()) ? sound.samples[k] : 0;
          switch (c->sample_fmt) {
            case AV_SAMPLE_FMT_U8:
              // The top byte shifted to unsigned: -32768 gives -128 + 128 = 0, and 32767 gives 127
              // + 128 = 255.
              frame_->data[0][i * sound.channels + ch] = static_cast<uint8_t>((v >> 8) + 128);
              break;
            case AV_SAMPLE_FMT_S16P:
              reinterpret_cast<int16_t*>(frame_->data[ch])[i] = v;
              break;
            default:
              reinterpret_cast<int16_t*>(frame_->data[0])[i * sound.channels + ch] = v;
              break;
          }
        }
      }
      // The first sample's position per channel, in the 1/rate time base.
      frame_->pts = at;
      at += n;
      std::string error = Encode(audio_, frame_);
      if (!error.empty()) return error;
    }
    return {};
  }

  // A null frame drains each opened encoder, video before sound; the trailer then closes the
  // container.
  std::string Finish() {
    for (Encoder* e : {&video_, &audio_}) {
      if (e->context == nullptr) continue;
      std::string error = Encode(*e, nullptr);
      if (!error.empty()) return error;
    }
    const int r = av_write_trailer(format_);
    return r < 0 ? "Cannot finish the file: " + ErrorText(r) : std::string();
  }

  bool HasVideo() const { return video_.context != nullptr; }

 private:
  // setup fills the codec's fields before avcodec_open2 reads them. The stream starts with the
  // encoder's time base, and Encode rescales since the muxer may pick another when it writes the
  // header.
  template <class Setup>
  std::string Open(Encoder& e, const AVCodec* codec, Setup setup) {
    e.context = avcodec_alloc_context3(codec);
    if (e.context == nullptr) return "Out of memory";
    setup(e.context);
    e.context->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format_->oformat->flags & AVFMT_GLOBALHEADER)
      e.context->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    int r = avcodec_open2(e.context, codec, nullptr);
    if (r < 0) return std::string("Cannot open the encoder ") + codec->name + ": " + ErrorText(r);
    e.stream = avformat_new_stream(format_, nullptr);
    if (e.stream == nullptr) return "Out of memory";
    e.stream->time_base = e.context->time_base;
    r = avcodec_parameters_from_context(e.stream->codecpar, e.context);
    return r < 0 ? "Cannot describe the stream: " + ErrorText(r) : std::string();
  }

  // Sends one frame (null drains) and writes every packet ready. EAGAIN means the encoder wants
  // more input and EOF that it is drained; an EOF from sending is let through when draining.
  // av_interleaved_write_frame orders the two streams' packets by time.
  std::string Encode(Encoder& e, AVFrame* frame) {
    int r = avcodec_send_frame(e.context, frame);
    if (r < 0 && r != AVERROR_EOF) return "Cannot encode: " + ErrorText(r);
    for (;;) {
      r = avcodec_receive_packet(e.context, packet_);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return {};
      if (r < 0) return "Cannot encode: " + ErrorText(r);
      av_packet_rescale_ts(packet_, e.context->time_base, e.stream->time_base);
      packet_->stream_index = e.stream->index;
      r = av_interleaved_write_frame(format_, packet_);
      if (r < 0) return "Cannot write: " + ErrorText(r);
    }
  }

  AVFormatContext* format_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  SwsContext* scaler_ = nullptr;
  AVPixelFormat videoFormat_ = AV_PIX_FMT_NONE;
  Encoder video_;
  Encoder audio_;
  std::string path_;
};

// The same rate range as MediaSource reads, and only 1 or 2 channels.
bool SoundUsable(const SoundTrack& sound) {
  return sound.rate >= 1000 && sound.rate <= 384000 && sound.channels >= 1 && sound.channels <= 2;
}

}  // namespace

// video.frame(i) gives picture i. After frame i, sound up to (i + 1) * rate / fps samples a
// channel is written: at 44100 Hz and 15 frames a second, frame 0 takes it to 2940 and frame 1 to
// 5880.
std::string writeAvi(const std::string& path, const VideoTrack& video, const SoundTrack* sound) {
  if (video.width <= 0 || video.height <= 0 || video.frameCount < 0 || !video.frame)
    return "The video has no frames to write";
  if (sound != nullptr && !SoundUsable(*sound)) return "The sound's form is not one to write";
  Output out;
  std::string error = out.Begin(os::NativePath(path), "avi");
  if (error.empty()) error = out.AddVideo(video);
  if (error.empty() && sound != nullptr) error = out.AddSound(*sound);
  if (error.empty()) error = out.Start();
  int64_t soundAt = 0;
  const int fps = std::max(video.framesPerSecond, 1);
  for (int i = 0; error.empty() && i < video.frameCount; ++i) {
    error = out.WriteFrame(video.frame(i), i);
    // The sound up to the end of this frame, so that the streams interleave.
    if (error.empty() && sound != nullptr)
      error = out.WriteSound(*sound, soundAt, int64_t{i + 1} * sound->rate / fps);
  }
  // The rest of the sound, even past the last frame; WriteSound cuts until down to the frames the
  // samples hold.
  if (error.empty() && sound != nullptr)
    error = out.WriteSound(*sound, soundAt, static_cast<int64_t>(sound->samples.size()));
  if (error.empty()) error = out.Finish();
  return error;
}

// The same order with one sound stream, all of its samples in one WriteSound call.
std::string writeWav(const std::string& path, const SoundTrack& sound) {
  if (!SoundUsable(sound)) return "The sound's form is not one to write";
  Output out;
  std::string error = out.Begin(os::NativePath(path), "wav");
  if (error.empty()) error = out.AddSound(sound);
  if (error.empty()) error = out.Start();
  int64_t at = 0;
  if (error.empty()) error = out.WriteSound(sound, at, static_cast<int64_t>(sound.samples.size()));
  if (error.empty()) error = out.Finish();
  return error;
}

}  // namespace kv::media
