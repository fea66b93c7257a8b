/*
 * Hands lists of picture names to the one shared texture cache.
 */
#include "app/screen_pictures.h"

#include "engine/render/texture.h"

namespace screen_pictures {

void preload(const std::vector<std::string>& pictures) { engine::TextureCache::instance().preload(pictures); }

}  // namespace screen_pictures
