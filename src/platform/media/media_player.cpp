#include "platform/media/media_player.h"

#include "platform/media/headless_player.h"

namespace kv::media {
namespace {
Engine* g_current = nullptr;
}  // namespace

Engine::Engine() : previous_(g_current) { g_current = this; }

Engine::~Engine() {
  if (g_current == this) g_current = previous_;
}

Engine* Engine::current() { return g_current; }

std::unique_ptr<Player> createPlayer() {
  if (Engine* engine = Engine::current()) return engine->createPlayer();
  return std::make_unique<HeadlessPlayer>();
}

}  // namespace kv::media
