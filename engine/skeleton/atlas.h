#pragma once
// Text atlases (3.x and 4.x spellings): the pages a skeleton's pictures are packed into and the
// region of each picture. Read by SkeletonData::load, once per atlas file.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/geometry.h"

namespace engine {

struct AtlasPage {
    std::string file;  // picture file, as found through the search paths
    int width = 0;
    int height = 0;
    bool premultiplied = false;
};

struct AtlasRegion {
    std::string name;
    int page = 0;
    int x = 0, y = 0;           // top-left corner in the page, y down
    int width = 0, height = 0;  // packed size in the picture's own orientation
    int originalWidth = 0, originalHeight = 0;
    float offsetX = 0, offsetY = 0;  // trimmed from the left and from the bottom
    int degrees = 0;                 // 0 or 90 (stored turned a quarter counter-clockwise)
    // Texture coordinates of the picture's corners: bottom-left, bottom-right, top-left, top-right.
    Vec2 uv[4];
};

class Atlas {
public:
    // Parses atlas text; `folder` is prefixed to page names. Empty `error` means success.
    static std::shared_ptr<Atlas> parse(const std::string& text, const std::string& folder,
                                        std::string& error);
    const std::vector<AtlasPage>& pages() const { return pages_; }
    const AtlasRegion* findRegion(const std::string& name) const;
    size_t regionCount() const { return regions_.size(); }
    // For pages whose size line was missing: the picture's size, found once it is loaded.
    void setPageSize(int page, int width, int height);
    // Why the atlas cannot be drawn from (a page larger than the renderer holds, a region not
    // wholly on its page, an original size or offset that does not hold the packed picture), or
    // "" when it can. Pages of unknown size are not judged.
    std::string problem() const;

private:
    void computeTextureCoordinates(AtlasRegion& region) const;
    std::vector<AtlasPage> pages_;
    std::map<std::string, AtlasRegion> regions_;
};

}  // namespace engine
