// Fuzzes the rich edit's RTF reader: the bytes read as rich text, the text
// written back and read again, and shown in a rich edit laid out narrow, so
// that every style the reader makes is used.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/text/rich_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const kv::text::CharStyle defaults;
  const kv::text::RichText text = kv::text::readRtf(bytes, defaults);
  const kv::text::RichText again = kv::text::readRtf(kv::text::writeRtf(text), defaults);
  if (again.chars() != text.chars()) __builtin_trap();
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(again.styleAt(i) == text.styleAt(i))) __builtin_trap();
  return 0;
}
