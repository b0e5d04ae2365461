#pragma once
// How the picture decoders give up: one error text for the caller.
#include <string>

namespace kv::gfx {

// Sets the decoder's error text and answers false, so that a check reads
// `if (bad) return fail(error, "why");`.
inline bool fail(std::string& error, const char* why) {
  error = why;
  return false;
}

}  // namespace kv::gfx
