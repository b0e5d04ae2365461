/*
 * Keeps the current engine in a global. Each new engine becomes current and remembers the one
 * before it. createPlayer asks the current engine, or falls back to a headless player.
 */
#include "platform/media/media_player.h"

#include "platform/media/headless_player.h"

namespace kv::media {
namespace {
Engine* g_current_engine = nullptr;
}  // namespace

Engine::Engine() : previous_(g_current_engine) { g_current_engine = this; }

Engine::~Engine() {
  // Only an engine that is still current hands back to its predecessor.
  if (g_current_engine == this) g_current_engine = previous_;
}

Engine* Engine::current() { return g_current_engine; }

std::unique_ptr<Player> createPlayer() {
  if (Engine* engine = Engine::current()) return engine->createPlayer();
  return std::make_unique<HeadlessPlayer>();
}

}  // namespace kv::media
