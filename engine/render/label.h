#pragma once
// Text on screen through SDL_ttf. Fonts are TTF files of the asset folder; a system font name
// ("Arial Rounded MT Bold") maps to "<name>.ttf" in the asset folder, falling back to the pack's
// default font. Content size = the rendered text size (or the box when one is set).

#include <memory>
#include <string>

#include "engine/core/node.h"

namespace engine {

class Texture;

enum class TextAlignment { Left, Center, Right };

class Label : public Node {
public:
    Label();
    ~Label() override;
    static std::unique_ptr<Label> createWithTTF(const std::string& text, const std::string& fontFile,
                                                float fontSize, Size box = {},
                                                TextAlignment align = TextAlignment::Left);
    static std::unique_ptr<Label> createWithSystemFont(const std::string& text, const std::string& fontName,
                                                       float fontSize, Size box = {},
                                                       TextAlignment align = TextAlignment::Left);

    void setString(const std::string& text);
    const std::string& string() const { return text_; }
    void setTextColor(Color4B color);
    Color4B textColor() const { return textColor_; }
    // Outline of `width` points around the glyphs.
    void enableOutline(Color4B color, int width);
    void setAlignment(TextAlignment align);
    void setDimensions(Size box);
    float fontSize() const { return fontSize_; }
    const std::string& fontFile() const { return fontFile_; }
    int outlineWidth() const { return outlineWidth_; }
    Color4B outlineColor() const { return outlineColor_; }
    // False when the font could not be loaded (the label then has size 0 and draws nothing).
    bool hasFont() const { return fontLoaded_; }
    // The node colour tints the glyphs (not the outline).
    void setColor(Color3B color) override;
    // The rendered picture (nullptr while there is nothing to draw); for tests and tools.
    const Texture* renderedTexture() const { return rendered_.get(); }

    // Closes every open font and forgets failures (tests; after the search paths change).
    static void purgeFontCache();

    void draw(DrawList& list, const DrawState& state) override;
    const char* typeName() const override { return "Label"; }
    void describe(nlohmann::json& out) const override;

private:
    void rebuild();
    std::string text_;
    std::string fontFile_;
    float fontSize_ = 12.0f;
    Size box_;
    TextAlignment align_ = TextAlignment::Left;
    Color4B textColor_{255, 255, 255, 255};
    Color4B outlineColor_{0, 0, 0, 255};
    int outlineWidth_ = 0;
    std::unique_ptr<Texture> rendered_;
    bool dirty_ = true;
    bool fontLoaded_ = false;
};

}  // namespace engine
