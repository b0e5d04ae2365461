#include "platform/text/font_matcher.h"

#include <fontconfig/fontconfig.h>

#include <cctype>
#include <string_view>

namespace kv::text {

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Classic faces the projects name, and the installed faces drawn in their
// place (same metrics, so lines break where the projects expect).
struct FaceAlias {
  std::string_view classic;
  std::string_view installed;
};
constexpr FaceAlias kAliases[] = {
    {"Arial", "Liberation Sans"},
    {"Times New Roman", "Liberation Serif"},
    {"Courier New", "Liberation Mono"},
    {"Symbol", "Standard Symbols PS"},
};

const FcChar8* fcText(std::string_view text) {
  return reinterpret_cast<const FcChar8*>(text.data());
}

}  // namespace

bool isSymbolFaceName(const std::string& face) { return equalsIgnoringCase(face, "Symbol"); }

struct FontMatcher::Config {
  FcConfig* config = nullptr;
  ~Config() {
    if (config) FcConfigDestroy(config);
  }
};

FontMatcher::FontMatcher() : config_(std::make_unique<Config>()) {
  config_->config = FcInitLoadConfigAndFonts();
}

FontMatcher::~FontMatcher() = default;

FaceChoice FontMatcher::match(const std::string& face, bool bold, bool italic) const {
  FaceChoice choice;
  choice.symbolEncoding = isSymbolFaceName(face);
  if (!config_->config) return choice;

  // The pattern is built value by value: a face name is never parsed, so
  // characters such as ':' or '-' in it have no meaning.
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return choice;
  const std::string family(face.c_str());  // the name up to any nul byte
  FcPatternAddString(pattern, FC_FAMILY, fcText(family));
  for (const FaceAlias& alias : kAliases)
    if (equalsIgnoringCase(family, alias.classic))
      FcPatternAddString(pattern, FC_FAMILY, fcText(alias.installed));
  FcPatternAddString(pattern, FC_FAMILY, fcText("sans-serif"));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config_->config, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);

  FcResult result = FcResultNoMatch;
  FcPattern* found = FcFontMatch(config_->config, pattern, &result);
  FcPatternDestroy(pattern);
  if (!found) return choice;

  FcChar8* file = nullptr;
  if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch && file)
    choice.file = reinterpret_cast<const char*>(file);
  int index = 0;
  if (FcPatternGetInteger(found, FC_INDEX, 0, &index) == FcResultMatch) choice.index = index;
  FcChar8* foundFamily = nullptr;
  if (FcPatternGetString(found, FC_FAMILY, 0, &foundFamily) == FcResultMatch && foundFamily)
    choice.family = reinterpret_cast<const char*>(foundFamily);
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
  int slant = FC_SLANT_ROMAN;
  FcPatternGetInteger(found, FC_SLANT, 0, &slant);
  // The configuration may already report a missing style as present and
  // ask for it to be synthesised (thickened outlines, a slanting matrix).
  FcBool embolden = FcFalse;
  FcPatternGetBool(found, FC_EMBOLDEN, 0, &embolden);
  FcMatrix* matrix = nullptr;
  const bool slanted = FcPatternGetMatrix(found, FC_MATRIX, 0, &matrix) == FcResultMatch &&
                       matrix && matrix->xy != 0;
  FcPatternDestroy(found);

  choice.syntheticBold = bold && (embolden == FcTrue || weight < FC_WEIGHT_DEMIBOLD);
  choice.syntheticItalic = italic && (slanted || slant == FC_SLANT_ROMAN);
  return choice;
}

}  // namespace kv::text
