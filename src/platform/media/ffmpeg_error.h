#pragma once
// FFmpeg's words for one of its error codes, for the media layer's lines.
#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace kv::media {

inline std::string ErrorText(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace kv::media
