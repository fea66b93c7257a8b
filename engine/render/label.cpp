/*
 * Renders text with SDL_ttf on the CPU into one texture and draws that texture as a single
 * rectangle. Changing the text, colour, outline, alignment or box goes through rebuild, which lays
 * out the lines, sets the content size and blends outline and fill into a canvas. Labels share one
 * cache of open fonts and ask it again at each rebuild instead of keeping font pointers, so
 * purging the cache leaves finished pictures usable. Drawing only places the picture, with the
 * node's opacity as vertex alpha.
 */
#include "engine/render/label.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/texture.h"
#include "engine/storage/file_utils.h"

namespace engine {
namespace {

constexpr const char* kFallbackFont = "arialbd_0.ttf";

// Open fonts by (file, size, outline). A file that failed once is not tried again, so a broken
// font logs one line however many labels use it.
class FontCache {
public:
    // Fonts have to be closed before TTF_Quit shuts the library down.
    ~FontCache() {
        purge();
        if (TTF_WasInit()) TTF_Quit();
    }
    void purge() {
        for (auto& entry : fonts_) TTF_CloseFont(entry.second);
        fonts_.clear();
        failed_.clear();
    }

    // Returns a font owned by the cache, valid until the next purge, or nullptr. Failure is
    // remembered by file alone, so a file that fails at one size is refused at every size until a
    // purge.
    TTF_Font* get(const std::string& file, int size, int outline) {
        if (file.empty() || size <= 0 || failed_.count(file)) return nullptr;
        auto key = std::make_tuple(file, size, outline);
        auto found = fonts_.find(key);
        if (found != fonts_.end()) return found->second;
        if (!TTF_WasInit() && TTF_Init() != 0) {
            logError("fonts: SDL_ttf cannot start (%s)", TTF_GetError());
            failed_.insert(file);
            return nullptr;
        }
        std::string path = FileUtils::instance().fullPathForLoading(file);
        if (path.empty()) {
            failed_.insert(file);  // FileUtils has logged the miss
            return nullptr;
        }
        TTF_Font* font = TTF_OpenFont(path.c_str(), size);
        if (!font) {
            failed_.insert(file);
            FileUtils::instance().reportBrokenAsset(file,
                                                    std::string("not a usable font: ") + TTF_GetError());
            return nullptr;
        }
        // The outline is a setting of the font object itself, which is why it is part of the key:
        // the plain and the outlined font of one label must be two separate objects.
        if (outline > 0) TTF_SetFontOutline(font, outline);
        fonts_[key] = font;
        return font;
    }

private:
    std::map<std::tuple<std::string, int, int>, TTF_Font*> fonts_;
    std::set<std::string> failed_;
};

FontCache& fonts() {
    static FontCache cache;
    return cache;
}

// Gives 0 for empty text and also when SDL_ttf cannot measure it, so layout treats such text as
// fitting.
int textWidth(TTF_Font* font, const std::string& text) {
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

// Splits at newlines, then breaks lines longer than `maxWidth` (0: no limit) between words; a
// single word wider than the box stays whole on its own line.
std::vector<std::string> layoutLines(TTF_Font* font, const std::string& text, int maxWidth) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = text.find('\n', start);
        std::string paragraph =
            text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (maxWidth <= 0 || textWidth(font, paragraph) <= maxWidth) {
            lines.push_back(paragraph);
        } else {
            std::string line;
            size_t pos = 0;
            // At 10 pixels a character and a limit of 70, "aaa bbb cc" first grows to "aaa bbb"
            // (70), then "cc" would make 100, so it starts a new line and the space between is
            // dropped. The <= lets a paragraph ending in a space yield a last empty word, which
            // keeps that space when it fits.
            while (pos <= paragraph.size()) {
                size_t space = paragraph.find(' ', pos);
                std::string word =
                    paragraph.substr(pos, space == std::string::npos ? std::string::npos : space - pos);
                std::string candidate = line.empty() ? word : line + " " + word;
                if (!line.empty() && textWidth(font, candidate) > maxWidth) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                if (space == std::string::npos) break;
                pos = space + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Draws `surface` (any format) over `canvas` (straight-alpha RGBA) at (x, y), clipped.
void blendOver(std::vector<uint8_t>& canvas, int cw, int ch, SDL_Surface* surface, int x, int y) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) return;
    for (int sy = 0; sy < rgba->h; ++sy) {
        int dy = y + sy;
        if (dy < 0 || dy >= ch) continue;
        // Rows are stepped by pitch, since a surface may pad them beyond four bytes a pixel.
        const uint8_t* row =
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(sy) * rgba->pitch;
        for (int sx = 0; sx < rgba->w; ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= cw) continue;
            const uint8_t* s = row + sx * 4;
            uint8_t* d = canvas.data() + (static_cast<size_t>(dy) * cw + dx) * 4;
            float sa = s[3] / 255.0f, da = d[3] / 255.0f;
            float oa = sa + da * (1.0f - sa);
            // Both pixels are fully transparent here; going on would divide by zero.
            if (oa <= 0.0f) continue;
            for (int k = 0; k < 3; ++k) {
                // Dividing by the resulting alpha keeps the canvas straight. White at alpha 51
                // (0.2) over an empty pixel stays 255 with alpha 51; over opaque black it becomes
                // 51 with alpha 255.
                float v = (s[k] * sa + d[k] * da * (1.0f - sa)) / oa;
                d[k] = static_cast<uint8_t>(std::clamp(v, 0.0f, 255.0f) + 0.5f);
            }
            d[3] = static_cast<uint8_t>(oa * 255.0f + 0.5f);
        }
    }
    SDL_FreeSurface(rgba);
}

}  // namespace

Label::Label() { setAnchorPoint({0.5f, 0.5f}); }

Label::~Label() = default;

std::unique_ptr<Label> Label::createWithTTF(const std::string& text, const std::string& fontFile,
                                            float fontSize, Size box, TextAlignment align) {
    // The fields are set directly so that the text is rendered once, not once per setter.
    auto label = std::make_unique<Label>();
    label->text_ = text;
    label->fontFile_ = fontFile;
    label->fontSize_ = fontSize;
    label->box_ = box;
    label->align_ = align;
    label->rebuild();
    return label;
}

std::unique_ptr<Label> Label::createWithSystemFont(const std::string& text, const std::string& fontName,
                                                   float fontSize, Size box, TextAlignment align) {
    // System fonts do not travel with the game: "<name>.ttf" from the pack when it has one,
    // otherwise the pack's default font. Asking quietly first keeps a normal fallback out of the
    // missing-asset report.
    std::string file = fontName;
    // The size test comes first because size() - 4 would wrap around for a shorter name. The
    // comparison is case-sensitive.
    if (file.size() < 4 || file.compare(file.size() - 4, 4, ".ttf") != 0) file += ".ttf";
    if (!FileUtils::instance().exists(file)) file = kFallbackFont;
    return createWithTTF(text, file, fontSize, box, align);
}

void Label::purgeFontCache() { fonts().purge(); }

void Label::setString(const std::string& text) {
    // dirty_ is true only before the first rebuild, so a new label is laid out even when given the
    // empty string it already holds.
    if (text == text_ && !dirty_) return;
    text_ = text;
    rebuild();
}

void Label::setTextColor(Color4B color) {
    textColor_ = color;
    rebuild();
}

void Label::setColor(Color3B color) {
    // The node has to store the colour first, because rebuild reads it back through color().
    Node::setColor(color);
    rebuild();
}

void Label::enableOutline(Color4B color, int width) {
    outlineColor_ = color;
    // A width of zero or less turns the outline off.
    outlineWidth_ = std::max(0, width);
    rebuild();
}

void Label::setAlignment(TextAlignment align) {
    align_ = align;
    rebuild();
}

void Label::setDimensions(Size box) {
    box_ = box;
    rebuild();
}

// Drops the old picture before anything else, so each early return leaves a label that draws
// nothing. The content size is set on every path, even where no picture is made.
void Label::rebuild() {
    dirty_ = false;
    rendered_.reset();
    const int size = static_cast<int>(std::lround(fontSize_));
    if (size <= 0) {
        logWarning("label \"%s\": font size %g cannot be drawn", text_.c_str(), fontSize_);
        fontLoaded_ = false;
        setContentSize(Size());
        return;
    }
    TTF_Font* font = fonts().get(fontFile_, size, 0);
    fontLoaded_ = font != nullptr;
    if (!font) {
        setContentSize(Size());
        return;
    }
    const int outline = outlineWidth_;
    TTF_Font* outlineFont = outline > 0 ? fonts().get(fontFile_, size, outline) : nullptr;

    const int boxW = static_cast<int>(std::lround(std::max(0.0f, box_.width)));
    const int boxH = static_cast<int>(std::lround(std::max(0.0f, box_.height)));
    if (text_.empty()) {
        setContentSize(Size(static_cast<float>(boxW), static_cast<float>(boxH)));
        return;
    }
    // The outline takes room on both sides. The limit stays at 1 or more because layoutLines reads
    // 0 as no limit: a box of 10 with an outline of 6 would otherwise stop wrapping.
    std::vector<std::string> lines = layoutLines(font, text_, boxW > 0 ? std::max(1, boxW - 2 * outline) : 0);

    int widest = 0;
    for (const std::string& line : lines) widest = std::max(widest, textWidth(font, line));
    const int lineSkip = TTF_FontLineSkip(font);
    const int textW = widest + 2 * outline;
    // Three lines with a skip of 20, a font height of 18 and an outline of 2 give 2 * 20 + 18 + 4
    // = 62.
    const int textH = static_cast<int>(lines.size() - 1) * lineSkip + TTF_FontHeight(font) + 2 * outline;
    const int width = boxW > 0 ? boxW : textW;
    const int height = boxH > 0 ? boxH : textH;
    setContentSize(Size(static_cast<float>(width), static_cast<float>(height)));
    if (width <= 0 || height <= 0) return;

    const Color3B tint = color();
    // Adding 127 rounds to the nearest value: 255 with 128 gives 128, and 255 with 255 stays 255.
    auto mul = [](uint8_t a, uint8_t b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    const SDL_Color fill{mul(textColor_.r, tint.r), mul(textColor_.g, tint.g), mul(textColor_.b, tint.b),
                         textColor_.a};
    const SDL_Color edge{outlineColor_.r, outlineColor_.g, outlineColor_.b, outlineColor_.a};

    std::vector<uint8_t> canvas(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // Nothing to render, but the line keeps its place because y comes from the index.
        if (line.empty()) continue;
        const int lineW = textWidth(font, line) + 2 * outline;
        // With a fixed box x can be negative: a line of 120 centred in 100 starts at -10, and
        // blendOver cuts 10 pixels from each side.
        int x = 0;
        if (align_ == TextAlignment::Center)
            x = (width - lineW) / 2;
        else if (align_ == TextAlignment::Right)
            x = width - lineW;
        const int y = static_cast<int>(i) * lineSkip;
        // The outline goes down first so that the fill covers its inner part.
        if (outlineFont) {
            if (SDL_Surface* s = TTF_RenderUTF8_Blended(outlineFont, line.c_str(), edge)) {
                blendOver(canvas, width, height, s, x, y);
                SDL_FreeSurface(s);
            }
        }
        if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, line.c_str(), fill)) {
            // Glyphs from the outlined font extend by the outline width on each side, so the fill
            // is moved in by that much to sit in the middle.
            blendOver(canvas, width, height, s, x + outline, y + outline);
            SDL_FreeSurface(s);
        }
    }
    // The picture has the same width and height as the content size, one texel per point.
    rendered_ = std::make_unique<Texture>(width, height, std::move(canvas), "label:" + text_);
}

void Label::draw(DrawList& list, const DrawState& state) {
    if (!rendered_) return;
    const float alpha = std::clamp(state.opacity, 0.0f, 1.0f) * 255.0f;
    // Such an alpha would round to 0, so no command is added.
    if (alpha < 0.5f) return;
    // White, because text colour and tint are already in the picture; only opacity is applied
    // here, and fading needs no rebuild.
    const Color4B c{255, 255, 255, static_cast<uint8_t>(alpha + 0.5f)};
    list.addRect(rendered_.get(), BlendMode::Normal, globalZOrder(), state.world, contentSize(), c);
}

void Label::describe(nlohmann::json& out) const { out["text"] = text_; }

}  // namespace engine
