#pragma once
// The drawing backend: the one place that talks to SDL_Renderer (see the checklist at the top of
// sdl_renderer.cpp).
//
// One SdlRenderer exists at a time, bound to one window (a real one or the offscreen driver's).
// Everything else draws by filling a DrawList in design points and handing it over here. Textures
// are uploaded on first use and released when either the Texture or the renderer goes away, in
// whichever order that happens.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/geometry.h"
#include "engine/core/viewport.h"
#include "engine/render/draw_list.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture;
struct StillFrame;

class SdlRenderer {
public:
    // Creates the OpenGL renderer for `window`. nullptr (and one log line) when SDL cannot give
    // one; we never fall back to SDL's software renderer (see the checklist). `vsync` waits for
    // the display at present (window mode).
    static std::unique_ptr<SdlRenderer> create(SDL_Window* window, bool vsync = false);
    // SDL's software renderer: the window's last resort where no OpenGL driver works (see the
    // checklist for what it cannot do). nullptr (and one log line) when even that fails.
    static std::unique_ptr<SdlRenderer> createSoftware(SDL_Window* window);
    // The renderer in use, nullptr when none exists (tests without a window, before start-up).
    static SdlRenderer* current();
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    SDL_Renderer* sdl() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    // Name of SDL's render driver ("opengl").
    const std::string& driverName() const { return driverName_; }

    // --- the window's frame ----------------------------------------------------------------------
    // Size of the window's drawable in pixels.
    void outputSize(int& width, int& height) const;
    // The colour round the design area when it keeps its shape in a window of another shape.
    static constexpr Color4B kBorderColor{38, 42, 56, 255};
    // Clears the window and draws `list`: the design rectangle (0, 0, designSize) is drawn into
    // designViewport(drawable, designSize, fit), cleared to `clearColor` first; nothing reaches the
    // border round it, which shows `borderColor`. Does not present.
    void renderFrame(DrawList& list, Size designSize, FitMode fit = FitMode::Stretch,
                     Color4B clearColor = {0, 0, 0, 255}, Color4B borderColor = kBorderColor);
    void present();
    // The area the last renderFrame drew, clipped to the window, as a multiple of the window's
    // area (overlaps counted each time: the overdraw).
    double lastFrameArea() const { return lastFrameArea_; }
    // Waits until the GPU has finished everything submitted (a one-pixel read-back).
    void finish();
    // Off: every triangle goes to SDL as it is, outside parts included (tests compare the two).
    void setClipToView(bool on) { clipToView_ = on; }
    // Off: the still first part of a frame is drawn every frame rather than copied from its
    // picture (see still_frame.h; tests compare the two). On by default.
    void setStillFrame(bool on);
    // Whether the last renderFrame copied its first part from the still picture (tests), and the
    // area drawn into that picture by it (views; 0 on most frames).
    bool lastFrameUsedStill() const { return lastFrameUsedStill_; }
    double lastStillDrawnArea() const { return lastStillDrawnArea_; }
    // The area drawn into render targets (clears included, and the still picture's share of a
    // renderFrame) since the last call, as a multiple of the window's view in pixels: what a frame
    // fills beyond lastFrameArea. Called once a frame, drawn or not.
    double takeTargetArea();
    // The still picture's bytes (0 when there is none).
    int64_t stillFrameBytes() const;
    // What this renderer holds on the GPU, 4 bytes a pixel: pictures uploaded, and render targets
    // (the still picture among them).
    int64_t pictureBytesOnGpu() const;
    int64_t targetBytesOnGpu() const;
    // The window's current pixels (RGBA, top row first, alpha forced opaque).
    bool readFramePixels(std::vector<uint8_t>& rgba, int& width, int& height);

    // --- render targets --------------------------------------------------------------------------
    // Makes `target` (isRenderTarget) a GPU target of its size; its pixels start transparent, or
    // unset for a caller that fills every pixel at once (`startTransparent` false).
    bool prepareTarget(Texture* target, bool startTransparent = true);
    // Fills the target with one colour (straight alpha in, stored premultiplied).
    void clearTarget(Texture* target, Color4B color);
    // Draws `list` into the target: design point (x, y) lands on target pixel
    // (x * w / viewSize.w, (viewSize.h - y) * h / viewSize.h).
    void drawIntoTarget(Texture* target, DrawList& list, Size viewSize);
    // The same for rows `rowFrom` to `rowTo` (top row 0) and columns `columnFrom` to `columnTo`
    // (-1: the last) of the target alone, cleared to transparent first: those pixels get what
    // drawing it whole gives them. Returns the views of the window it filled, the clear included.
    double drawIntoTargetRows(Texture* target, DrawList& list, Size viewSize, int rowFrom, int rowTo,
                              int columnFrom = 0, int columnTo = -1);
    // The views of the window that drawing that part of `target` would fill.
    double targetRowsArea(const Texture* target, DrawList& list, Size viewSize, int rowFrom, int rowTo,
                          int columnFrom = 0, int columnTo = -1);
    // The target's pixels, premultiplied as stored (RGBA, top row first).
    bool readTargetPixels(Texture* target, std::vector<uint8_t>& rgba);

    // Uploads a texture now rather than at its first draw. Returns the bytes sent (0 when it was
    // there already or cannot be uploaded).
    size_t upload(Texture* texture);

    // Releases the GPU copy of a texture that is being destroyed (called by ~Texture).
    static void forgetTexture(Texture* texture);

    // Number of SDL_RenderGeometry calls since creation (benchmarks, tests).
    uint64_t geometryCalls() const { return geometryCalls_; }
    // Frames drawn (renderFrame calls) since creation: what is drawn while a frame's list is
    // built belongs to the next one.
    uint64_t framesRendered() const { return framesRendered_; }

private:
    SdlRenderer(SDL_Window* window, SDL_Renderer* renderer);
    SDL_Texture* textureFor(Texture* texture);
    // Draws what of `list` can be seen; returns the area drawn as a multiple of the view's.
    double drawList(DrawList& list, Size viewSize, int pixelWidth, int pixelHeight);
    // The part of `list` from `from` up to `to`; returns the area drawn in square points.
    double drawBetween(DrawList& list, DrawStart from, DrawStart to, Size viewSize, int pixelWidth,
                       int pixelHeight);
    // drawList for the window's frame, with the still first part copied from its picture.
    double drawFrame(DrawList& list, Size viewSize, int pixelWidth, int pixelHeight, Color4B clearColor);
    // Draws vertices `from` to `count` from `start` into rows `rowFrom` to `rowTo` (and columns
    // `columnFrom` to `columnTo`, -1: the last) of the still
    // picture (a new one when both are 0, its rows cleared to `clearColor` first when `clearFirst`:
    // not when its first quad covers it opaquely); false when there is no picture to draw into.
    bool drawIntoStill(DrawList& list, DrawStart start, size_t from, size_t count, Size viewSize,
                       int pixelWidth, int pixelHeight, Color4B clearColor, bool clearFirst, int rowFrom,
                       int rowTo, int columnFrom = 0, int columnTo = -1);
    // Draws the next band of rows of the picture of the first `count` vertices from `start`, as
    // many rows as fill at most `allowance` views; false when none fit.
    bool drawStillBands(DrawList& list, DrawStart start, size_t count, Size viewSize, int pixelWidth,
                        int pixelHeight, Color4B clearColor, double allowance);
    // Whether the six vertices at `at` are a quad over the whole view in one straight-alpha colour
    // (a fill, or a picture of one colour: a popup's dimming layer), and that colour times the
    // quad's vertex colour.
    bool flatCoverAt(DrawList& list, DrawStart at, Size viewSize, Color4B& color) const;
    // Notes whether a picture just uploaded is one colour (`rgba`, width x height).
    void noteFlatness(const Texture* texture, const std::vector<uint8_t>& rgba);
    // The views the triangles from `from` to `to` fill in rows `rowFrom` to `rowTo` of the view.
    // (Columns `columnFrom` to `columnTo` of `pixelWidth` alone when that is given.)
    double areaInRows(DrawList& list, DrawStart from, DrawStart to, Size viewSize, int pixelHeight,
                      int rowFrom, int rowTo, int pixelWidth = 0, int columnFrom = 0, int columnTo = 0) const;
    // The views a frame fills while its still picture of `held` vertices from `start` is being
    // drawn: the rows it has copied, the still part below them and the rest as usual.
    double partlyCopiedArea(DrawList& list, DrawStart start, size_t held, Size viewSize,
                            int pixelHeight) const;
    // The last renderFrame's view in pixels (the window's before the first one).
    double viewPixelsOrOutput() const;
    // Counts pixels drawn into a render target (for the statistics and the frame's budget).
    void noteTargetPixels(double pixels);
    void releaseAll();
    // Whether the texture is alive with a GPU copy made by this renderer.
    bool onGpu(const Texture* texture) const { return uploaded_.count(const_cast<Texture*>(texture)) > 0; }

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    std::string driverName_;
    std::unordered_set<Texture*> uploaded_;
    std::unordered_map<const Texture*, Color4B> flat_;  // uploaded pictures of one colour
    std::vector<Vertex> scratchVertices_;
    std::vector<float> scratchXY_;
    std::vector<float> scratchUV_;
    std::vector<uint8_t> scratchColor_;
    uint64_t geometryCalls_ = 0;
    uint64_t framesRendered_ = 0;
    double lastFrameArea_ = 0.0;
    bool clipToView_ = true;
    bool stillOn_ = true;
    std::unique_ptr<StillFrame> still_;
    uint64_t targetWrites_ = 0;  // clears and draws into render targets, for the still picture
    bool lastFrameUsedStill_ = false;
    double lastStillDrawnArea_ = 0.0;
    double targetPixels_ = 0.0;         // drawn into render targets since the last takeTargetArea
    double pendingTargetPixels_ = 0.0;  // the same since the last renderFrame
    double viewPixels_ = 0.0;           // the last renderFrame's view
    bool bordered_ = false;             // the last renderFrame's view leaves a border round it
};

}  // namespace engine
