/*
 * Reads atlas text into pages and named regions, checks that every region fits, and works out the
 * texture coordinates used to draw them. Parsing goes line by line and collects regions in a
 * temporary list; once the text ends, each gets its missing original size and its coordinates and
 * moves into a map by name. The problem check then decides whether the atlas is returned at all. A
 * page whose size was not in the text leaves its regions without coordinates until setPageSize
 * supplies one.
 */
#include "engine/skeleton/atlas.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

#include "engine/render/picture_header.h"

namespace engine {

namespace {

std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// An empty string gives no values, while "a,,b" gives three with an empty middle one, so later
// values keep their positions.
std::vector<std::string> splitValues(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    std::string item;
    while (std::getline(in, item, ',')) out.push_back(trim(item));
    return out;
}

// A missing or non-numeric value gives the fallback, and trailing text is ignored ("12px" reads as
// 12). The clamp keeps huge numbers within int and small enough for float to hold exactly.
int toInt(const std::vector<std::string>& v, size_t i, int fallback = 0) {
    if (i >= v.size()) return fallback;
    char* end = nullptr;
    long n = std::strtol(v[i].c_str(), &end, 10);
    if (end == v[i].c_str()) return fallback;
    return static_cast<int>(std::clamp(n, -1000000L, 1000000L));
}

}  // namespace

std::shared_ptr<Atlas> Atlas::parse(const std::string& text, const std::string& folder, std::string& error) {
    auto atlas = std::make_shared<Atlas>();
    std::stringstream in(text);
    std::string raw;
    // True at the start and after a blank line: the next line without a colon then names a page,
    // otherwise a region.
    bool expectPage = true;
    AtlasRegion* region = nullptr;
    std::vector<AtlasRegion> pending;
    while (std::getline(in, raw)) {
        std::string line = trim(raw);
        if (line.empty()) {
            expectPage = true;
            region = nullptr;
            continue;
        }
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            if (expectPage) {
                AtlasPage page;
                page.file = folder + line;
                atlas->pages_.push_back(page);
                expectPage = false;
                region = nullptr;
            } else {
                pending.push_back(AtlasRegion{});
                // Growing the vector may move its elements, so this pointer is taken again after
                // each push and used only until the next one.
                region = &pending.back();
                region->name = line;
                // Never -1: expectPage only turns false once a page exists.
                region->page = static_cast<int>(atlas->pages_.size()) - 1;
            }
            continue;
        }
        if (atlas->pages_.empty()) {
            error = "a property before the first page";
            return nullptr;
        }
        // 4.x atlases may list a region's properties straight after the page's without a blank.
        expectPage = false;
        std::string key = trim(line.substr(0, colon));
        std::vector<std::string> v = splitValues(line.substr(colon + 1));
        // Until a region name is read, properties belong to the latest page.
        if (!region) {
            AtlasPage& page = atlas->pages_.back();
            if (key == "size") {
                page.width = toInt(v, 0);
                page.height = toInt(v, 1);
            } else if (key == "pma") {
                page.premultiplied = !v.empty() && v[0] == "true";
            }
            continue;
        }
        if (key == "rotate") {
            if (!v.empty() && v[0] == "true")
                region->degrees = 90;
            else if (!v.empty() && v[0] != "false")
                region->degrees = toInt(v, 0) == 90 ? 90 : 0;
        } else if (key == "xy") {
            region->x = toInt(v, 0);
            region->y = toInt(v, 1);
        } else if (key == "size") {
            region->width = toInt(v, 0);
            region->height = toInt(v, 1);
        } else if (key == "bounds") {
            // One line standing for both xy and size; offsets below likewise joins offset and
            // orig.
            region->x = toInt(v, 0);
            region->y = toInt(v, 1);
            region->width = toInt(v, 2);
            region->height = toInt(v, 3);
        } else if (key == "orig") {
            region->originalWidth = toInt(v, 0);
            region->originalHeight = toInt(v, 1);
        } else if (key == "offset") {
            region->offsetX = static_cast<float>(toInt(v, 0));
            region->offsetY = static_cast<float>(toInt(v, 1));
        } else if (key == "offsets") {
            region->offsetX = static_cast<float>(toInt(v, 0));
            region->offsetY = static_cast<float>(toInt(v, 1));
            region->originalWidth = toInt(v, 2);
            region->originalHeight = toInt(v, 3);
        }
        // index, split, pad, format, filter, repeat: nothing we draw depends on them.
    }
    if (atlas->pages_.empty()) {
        error = "no pages";
        return nullptr;
    }
    for (AtlasRegion& r : pending) {
        // Checked before the fallback below, which would otherwise copy a negative size into the
        // original one.
        if (r.width < 0 || r.height < 0) {
            error = "region \"" + r.name + "\" has a negative size";
            return nullptr;
        }
        // Without an original size the picture counts as untrimmed: a 100 x 50 region gets 100 x
        // 50, which passes the check in problem() when its offset is 0.
        if (r.originalWidth <= 0) r.originalWidth = r.width;
        if (r.originalHeight <= 0) r.originalHeight = r.height;
        // Has to come before emplace, which stores a copy.
        atlas->computeTextureCoordinates(r);
        atlas->regions_.emplace(r.name, r);  // the first of a repeated name wins
    }
    error = atlas->problem();
    if (!error.empty()) return nullptr;
    return atlas;
}

std::string Atlas::problem() const {
    const int64_t limit = maxPictureSide();
    for (const AtlasPage& page : pages_) {
        if (page.width > limit || page.height > limit)
            return "page " + page.file + " is " + std::to_string(page.width) + " x " +
                   std::to_string(page.height) + ", larger than the renderer holds";
    }
    for (const auto& [name, r] : regions_) {
        const AtlasPage& page = pages_[static_cast<size_t>(r.page)];
        // 64-bit sums: the numbers are the file's and may be anything.
        const int64_t w = r.degrees == 90 ? r.height : r.width;
        const int64_t h = r.degrees == 90 ? r.width : r.height;
        if (page.width > 0 && page.height > 0 &&
            (r.x < 0 || r.y < 0 || r.x + w > page.width || r.y + h > page.height))
            return "region \"" + name + "\" does not lie within its page";
        // The trimmed picture must fit inside the original: width 100 with offsetX 10 needs an
        // original width of at least 110. This applies even when the page size is unknown.
        if (r.offsetX < 0 || r.offsetY < 0 || r.offsetX + r.width > r.originalWidth ||
            r.offsetY + r.height > r.originalHeight || r.originalWidth > limit || r.originalHeight > limit)
            return "region \"" + name + "\" has an original size or offset that does not hold it";
    }
    return {};
}

void Atlas::computeTextureCoordinates(AtlasRegion& r) const {
    const AtlasPage& page = pages_[static_cast<size_t>(r.page)];
    // Avoids dividing by zero; the coordinates stay as they were.
    if (page.width <= 0 || page.height <= 0) return;
    const float W = static_cast<float>(page.width), H = static_cast<float>(page.height);
    const float x = static_cast<float>(r.x), y = static_cast<float>(r.y);
    const float w = static_cast<float>(r.width), h = static_cast<float>(r.height);
    // Example: on a 200 x 200 page, a 100 x 50 picture turned at (20, 40) has its bottom-left
    // corner at (0.35, 0.7) and its top-right at (0.1, 0.2).
    if (r.degrees == 90) {
        // Turned a quarter counter-clockwise: the picture's top edge runs down the left side.
        r.uv[0] = {(x + h) / W, (y + w) / H};  // bottom-left -> page bottom-right
        r.uv[1] = {(x + h) / W, y / H};        // bottom-right -> page top-right
        r.uv[2] = {x / W, (y + w) / H};        // top-left -> page bottom-left
        r.uv[3] = {x / W, y / H};              // top-right -> page top-left
    } else {
        // Page y runs down, so the bottom corners take y + h.
        r.uv[0] = {x / W, (y + h) / H};
        r.uv[1] = {(x + w) / W, (y + h) / H};
        r.uv[2] = {x / W, y / H};
        r.uv[3] = {(x + w) / W, y / H};
    }
}

// Coordinates are fractions of the page size, so each region on the page is recomputed. An unknown
// index is ignored. Fit is not checked here; problem() judges the new size when called again.
void Atlas::setPageSize(int page, int width, int height) {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return;
    pages_[static_cast<size_t>(page)].width = width;
    pages_[static_cast<size_t>(page)].height = height;
    for (auto& entry : regions_)
        if (entry.second.page == page) computeTextureCoordinates(entry.second);
}

// Returns nullptr for an unknown name. The pointer leads into the map, whose entries setPageSize
// edits in place, so it stays valid and sees the new coordinates.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    auto found = regions_.find(name);
    return found == regions_.end() ? nullptr : &found->second;
}

}  // namespace engine
