#pragma once
// Pictures in memory. A Texture holds its pixels (RGBA, straight alpha, top row first) until the
// backend has uploaded them to the GPU. A picture loaded from a file then lets its CPU copy go (it
// can be decoded again should the GPU copy be lost); pictures made in code keep theirs, since
// tests and read-backs look at them.
//
// When the screens change, the pictures loaded from files that no screen still on the stack uses
// are released (TextureCache::releaseUnused): both copies go, the Texture itself stays (sprites
// and actions may still point at it) with its size and coverage, and its pixels come back,
// decoded again, when it is preloaded or drawn.
//
// A picture's size (width(), height()) is its design size, what sprites, atlases and hit tests
// measure in; its pixels may be stored at another size (pixelWidth(), pixelHeight()), smaller
// where no screen draws it as large as its design. Texture coordinates are normalised, so a
// drawing never sees the difference. The pack says which pictures are stored so in its size index
// (kDesignSizesFile, see docs/asset_pack.md); a picture it does not name is stored at its design
// size.
//
// TextureCache loads pictures by file name through FileUtils. A missing or corrupt picture logs one
// line naming the file and yields nullptr (callers show an empty node of size 0). preload() decodes
// pictures on worker threads ahead of need (while the screen before is still showing); get() then
// only waits for what is not finished yet. What get() returns, logs and records is the same with or
// without a preload, so headless runs stay deterministic.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace engine {

class Texture {
public:
    Texture(int width, int height, std::vector<uint8_t> rgba, std::string name);
    ~Texture();
    // Textures that exist in this process, and the bytes their pixels take (pixelWidth x
    // pixelHeight x 4 each, whether they live on the CPU, the GPU or both; a released picture takes none):
    // the frame statistics report them.
    static int64_t aliveCount();
    static int64_t aliveBytes();
    // The bytes of the CPU copies alone (pictures decoded and not yet uploaded, pictures made in
    // code, read-backs kept): what pictures take in RAM beside the GPU's copies.
    static int64_t pixelBytes();
    int width() const { return width_; }
    int height() const { return height_; }
    // The size the pixels are stored at (the pixel buffer's and the GPU copy's).
    int pixelWidth() const { return pixelWidth_; }
    int pixelHeight() const { return pixelHeight_; }
    // Gives the picture a design size other than its stored one (the pack's size index). The
    // coverage is left as it is: set it in design units afterwards.
    void setDesignSize(int width, int height);
    const std::string& name() const { return name_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }
    std::vector<uint8_t>& mutablePixels() {
        pixels_dirty_ = true;
        coverage_ = Coverage{0, 0, width_, height_, false};
        return pixels_;
    }
    // Which texels are not fully transparent (a box, top row first, end exclusive) and whether
    // every texel is fully opaque. Known for pictures from files; others claim the whole picture
    // and no opacity. Drawing uses it to skip what cannot change a pixel.
    struct Coverage {
        int left = 0, top = 0, right = 0, bottom = 0;
        bool opaque = false;
        // Which square cells of kCell x kCell texels can change a pixel (row by row, top row
        // first): a cell is left out only when it and the texel round it are fully transparent,
        // since linear filtering reads one texel beyond a sample point. Empty when not measured
        // or when leaving cells out would save little: the box above is all there is then.
        static constexpr int kCell = 32;
        int cellColumns = 0, cellRows = 0;
        std::vector<bool> cellShows;
        // Distances from the picture's centre to the centre of the nearest texel that is not
        // fully transparent and of the farthest that is not fully opaque, in texels (a round
        // picture's clear middle and opaque surround); -1 when not measured.
        float nearestShown = -1.0f, farthestSeeThrough = -1.0f;
    };
    const Coverage& coverage() const { return coverage_; }
    void setCoverage(const Coverage& coverage) { coverage_ = coverage; }
    // Works the coverage out from `rgba` (width x height, RGBA).
    static Coverage measureCoverage(int width, int height, const std::vector<uint8_t>& rgba);
    // A coverage measured in the texels of a picture stored at pixelWidth x pixelHeight, in the
    // units of its design size: the box grows outwards to whole design units and by one stored
    // texel on each side (what linear filtering reads beyond it, which is wider than a design unit
    // when the picture is stored smaller), the distances from the centre move the safe way by as
    // much, and the cells are dropped. The same coverage when the sizes agree.
    static Coverage coverageInDesignUnits(const Coverage& measured, int pixelWidth, int pixelHeight,
                                          int width, int height);
    // Whether the CPU copy is there (false once a file picture's pixels went to the GPU).
    bool hasPixels() const { return !pixels_.empty(); }
    // Lets the CPU copy go once the GPU has it, for pictures that can be decoded again from their
    // file (fromFile); others keep it. The backend calls it after an upload.
    void releaseUploadedPixels();
    // Decodes the file again when the CPU copy is needed after it was let go (the GPU copy was
    // lost, or the picture was released). false (one log line) when the file no longer gives the
    // same picture.
    bool restorePixels();
    // Lets both copies go, for a picture loaded from a file (false, nothing done, for others).
    bool release();
    bool isReleased() const { return released_; }
    // Takes back the pixels of a released picture decoded again elsewhere (a preload). false (one
    // log line, still released) when they are not this picture's stored size.
    bool restoreDecoded(int width, int height, std::vector<uint8_t> rgba);

    // Backend bookkeeping (an SDL_Texture*, created on first draw).
    void* backendHandle = nullptr;
    bool pixels_dirty_ = true;
    // Render targets are drawn into by the backend; their pixels live on the GPU until read back.
    bool isRenderTarget = false;
    // Loaded by TextureCache from the file `name` (its pixels can be decoded again).
    bool fromFile = false;

private:
    int width_;
    int height_;
    int pixelWidth_;
    int pixelHeight_;
    std::vector<uint8_t> pixels_;
    // Takes pixels decoded again (after an upload or a release).
    void takePixels(std::vector<uint8_t> rgba);

    std::string name_;
    Coverage coverage_;
    bool released_ = false;
};

// Decodes a picture file's bytes (PNG, JPEG, BMP ...) into a straight-alpha RGBA texture.
// nullptr when the bytes are not a picture; `error` then says why.
std::unique_ptr<Texture> decodePicture(const std::string& bytes, const std::string& name,
                                       std::string* error = nullptr);
// Writes RGBA pixels (straight alpha, top row first) as a PNG file, all or nothing (a temporary
// file renamed into place). Logs and returns false on failure.
bool savePixelsAsPNG(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

// The pixels of a picture file's bytes, decoded straight into RGBA (straight alpha, top row first).
// false with `error` set when the bytes are not a picture. Safe on any thread.
bool decodePixels(const std::string& bytes, int& width, int& height, std::vector<uint8_t>& rgba,
                  std::string* error);

// The pack's size index: which pictures are stored at a size other than their design size.
// A JSON object {"Name.png": [design width, design height], ...}, found through the search paths.
inline constexpr const char* kDesignSizesFile = "design_sizes.json";

// Reads the index's text into `sizes`. "" when it is usable; otherwise why not (with `sizes`
// holding the entries that are sound, if the text is an object at all).
std::string parseDesignSizes(const std::string& text, std::map<std::string, std::pair<int, int>>& sizes);
class Scene;

class TextureCache {
public:
    static TextureCache& instance();
    ~TextureCache();
    // The picture named `fileName`, loaded once. nullptr (and one log line) when unusable.
    Texture* get(const std::string& fileName);
    // Starts decoding these pictures on worker threads (names already loaded, on their way or
    // known to fail are skipped). Nothing is logged or recorded here: get() does that, in order.
    void preload(const std::vector<std::string>& fileNames);
    // Moves finished preloads into the cache without waiting, and returns the names that came in,
    // for the backend to upload ahead of their first draw (main thread, once a frame). At most
    // about `maxBytes` of pixels come in a call (at least one picture when any is ready): the rest
    // wait decoded, and the decoders stop starting new pictures while kDecodeAheadBytes are
    // decoded or being decoded and not taken in, so that a screen's pictures flow from the files to
    // the GPU a frame's upload at a time instead of all waiting in RAM at once.
    std::vector<std::string> collectPreloaded(int64_t maxBytes = std::numeric_limits<int64_t>::max());
    // What the decoders may hold ahead of the frames: the pictures decoded and not taken in, and
    // twice each picture being decoded (the image library's copy and ours).
    static constexpr int64_t kDecodeAheadBytes = 16 << 20;
    // Whether a preload of the picture is on its way (asked for, not taken in yet).
    bool onItsWay(const std::string& fileName) const { return pending_.count(fileName) > 0; }
    // The picture if it is loaded already (quiet: loads nothing, records nothing).
    Texture* loaded(const std::string& fileName) const;
    // Bytes decoded on the worker threads that no frame has taken in yet.
    static int64_t waitingBytes();
    // Pictures get() had to decode itself because no preload had asked for them (tests check
    // that every screen's pictures were asked for ahead).
    const std::vector<std::string>& decodedOnDemand() const { return onDemand_; }
    // Released pictures that had to be decoded again on the spot, when drawn, because no preload
    // brought them back first.
    const std::vector<std::string>& restoredOnDemand() const { return restoredOnDemand_; }
    // Brings a released picture's pixels back for drawing: from its preload when one is on the
    // way (waiting for it), else decoded here and noted in restoredOnDemand(). The renderer calls
    // it for a picture that has no pixels to upload.
    bool restore(Texture* texture);
    // Releases every picture loaded from a file that is neither in `shown` (what the screens on
    // the stack hold: Node::collectTextures) nor named in `keep` (what they will show later, such
    // as their decode-ahead lists), and is not on its way from a preload. Returns the bytes let go.
    int64_t releaseUnused(const std::vector<const Texture*>& shown, const std::vector<std::string>& keep);
    // Once a frame, after the director stepped: when the scene stack changed, releases what no
    // scene on show holds or lists (Scene::pictures, Scene::picturesLater): the scenes on the
    // stack from the topmost that covers those below it (Scene::coversBelow) up, a transition's
    // two scenes included, so memory follows what is on show. Then the top scene's later pictures
    // start decoding. Returns the bytes let go.
    int64_t followSceneStack();
    // The top scene is about to be popped (the pause popup's Yes, half a second ahead): what it
    // does not show now is let go, and what the scenes it uncovers hold and list decodes again,
    // to be uploaded as it arrives. Returns the bytes let go.
    int64_t prepareUncovering();
    // Adds a texture made in code under `key` (replacing one with that key).
    Texture* add(const std::string& key, std::unique_ptr<Texture> texture);
    // Forgets every picture (and every remembered failure). Pointers handed out become invalid.
    void clear();
    // Forgets which names failed to load, so that they are looked up again (the search paths
    // changed), and reads the size index again. Loaded textures stay: sprites point at them.
    void forgetFailures() {
        failed_.clear();
        designSizesRead_ = false;
    }
    // The design size the pack's index gives `fileName`, or {0, 0} when it names none (the index
    // is read on first use; a missing or broken one logs one line and names nothing).
    std::pair<int, int> designSizeOf(const std::string& fileName);

private:
    struct Decoded {
        bool ok = false;
        int width = 0, height = 0;
        std::vector<uint8_t> pixels;
        Texture::Coverage coverage;
    };
    TextureCache() = default;
    Texture* adopt(const std::string& fileName, Decoded decoded);
    // A finished decode's result, taken off the count of bytes waiting.
    Decoded take(std::future<Decoded>& result);
    void startWorkers();
    void stopWorkers();

    std::map<std::string, std::unique_ptr<Texture>> textures_;
    std::map<std::string, bool> failed_;
    std::map<std::string, std::future<Decoded>> pending_;
    std::vector<std::string> onDemand_;
    std::vector<std::string> restoredOnDemand_;
    std::vector<const void*> lastStack_;  // the scenes on the stack when last followed
    std::map<std::string, std::pair<int, int>> designSizes_;
    bool designSizesRead_ = false;
    // What the scenes in [first, last) of `stack` hold and list, a transition's scenes included.
    static void collectShown(const std::vector<Scene*>& stack, size_t first, size_t last,
                             std::vector<const Texture*>& shown, std::vector<std::string>& listed);
    // Decoding jobs, run by a few worker threads.
    struct Job {
        std::string name;
        std::string path;
        std::promise<Decoded> result;
    };
    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    std::vector<std::thread> workers_;
    bool stopping_ = false;
    // Under jobsMutex_: bytes the decoders hold (see kDecodeAheadBytes), and the pictures the main
    // thread waits for (their decoders need not wait for room).
    int64_t bytesAhead_ = 0;
    std::set<std::string> wanted_;
    // A preload's result, on the main thread: waited for, or decoded here when no decoder has
    // started it yet.
    Decoded await(const std::string& name, std::future<Decoded>& result);
    static bool readFile(const std::string& path, std::string& bytes);
    static Decoded decodeBytes(bool read, const std::string& bytes);
};

}  // namespace engine
