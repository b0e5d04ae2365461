/*
 * Turns project ids into entities of the open project: a system font, its metrics record, or a
 * colour's RGB, with null or an empty optional for an entity of another type.
 */
#include "tex/project_kinds.h"

#include "core/kind_registry.h"
#include "core/project.h"

namespace kv {
namespace {

TxEntity* RegistryEntity(KindCode kind, std::int32_t id) {
  TxProject* project = Project();
  // Ids of 0 or below, or no open project, give null without a look-up.
  if (id <= 0 || project == nullptr) return nullptr;
  return project->GetEntity(kind, id);
}

}  // namespace

TxTexSystemFont* TexSystemFont(std::int32_t id) {
  return dynamic_cast<TxTexSystemFont*>(RegistryEntity(kKindSystemFont, id));
}

const RxFontRecord* SystemFontMetrics(std::int32_t id) {
  TxTexSystemFont* font = TexSystemFont(id);
  return font != nullptr ? &font->GetMetrics() : nullptr;
}

std::optional<RxBlendColour> ProjectColourRGB(std::int32_t id) {
  auto* colour = dynamic_cast<TxTexColour*>(RegistryEntity(kKindColour, id));
  if (colour == nullptr) return std::nullopt;
  return colour->GetRGB();
}

}  // namespace kv
