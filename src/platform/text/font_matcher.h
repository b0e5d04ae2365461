#pragma once
// Finds the installed face for a face name and style through the font
// configuration of the system.
#include <memory>
#include <string>

#include "platform/text/font.h"

namespace kv::text {

class FontMatcher {
 public:
  FontMatcher();
  ~FontMatcher();
  FontMatcher(const FontMatcher&) = delete;
  FontMatcher& operator=(const FontMatcher&) = delete;

  // The face for a name, bold and italic. The classic desktop faces land on
  // their metric-compatible free faces; a name that is not installed falls
  // back to the default sans face. The face "Symbol" reads bytes in the
  // symbol encoding. Styles the face found lacks are marked synthetic.
  FaceChoice match(const std::string& face, bool bold, bool italic) const;

 private:
  struct Config;
  std::unique_ptr<Config> config_;
};

// True when a requested face name means the symbol-encoded face.
bool isSymbolFaceName(const std::string& face);

}  // namespace kv::text
