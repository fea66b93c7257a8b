#pragma once
// Frame statistics the game keeps about itself (`--stats FILE`): per screen, how long each part of
// a frame took and how much it drew.
//
// A frame is measured in three parts on the main thread: logic (events, the Director's step, the
// sound backend's update), draw submission (visiting the scene and handing the draw list to the
// backend) and present (the swap; headless, a one-pixel read-back that waits for the GPU, so the
// time is the real cost). The interval is the wall time from one frame's start to the next.
//
// The drawn area is the area of every triangle the backend was given, clipped to the window, as a
// multiple of the window's area: it depends only on what the scene shows, not on the machine, and
// tests can rely on it.
//
// Screens are named by whoever records (the engine uses the running scene's class); each screen
// keeps its own samples, in the order screens first appeared.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/geometry.h"

namespace engine {

class DrawList;

struct FrameSample {
    double logicMs = 0.0;
    double drawMs = 0.0;
    double presentMs = 0.0;
    double intervalMs = -1.0;  // < 0: no previous frame to measure from
    bool drawn = false;        // false: headless, not drawn (draw and present times are 0)
    double drawnArea = 0.0;    // multiple of the window's area (counted even when not drawn)
    double targetArea = 0.0;   // the same, drawn into render targets (the still picture included)
    int64_t texturesAlive = 0;
    int64_t textureBytes = 0;
    int64_t residentBytes = 0;
    // Where the memory is (bytes): pictures' CPU copies, pictures decoded on the worker threads
    // and not taken in yet, pictures and render targets on the GPU, and the C library's heap in use
    // and kept free (-1 where unknown).
    int64_t pictureRamBytes = 0;
    int64_t decodedWaitingBytes = 0;
    int64_t pictureGpuBytes = 0;
    int64_t targetGpuBytes = 0;
    int64_t soundBytes = 0;  // decoded sound kept by the sound backend
    int64_t heapUsedBytes = -1;
    int64_t heapFreeBytes = -1;
};

class FrameStats {
public:
    // A frame counts as over budget past 16.7 ms (a 60 Hz display's 16.67 ms plus the jitter of
    // its clock).
    static constexpr double kBudgetMs = 16.7;
    static constexpr double kStallMs = 700.0;

    void record(const std::string& screen, const FrameSample& sample);
    // Milliseconds from the process start to the first frame on screen (set once).
    void noteFirstFrame(double ms);
    bool empty() const { return screens_.empty(); }
    size_t frameCount() const;

    // {"first_frame_ms", "peak_resident_mb", "frames", "at_peak": {"screen", "resident_mb", and the
    // memory figures below, of the frame whose resident memory was highest}, "screens": [{"screen",
    // "frames", "logic_ms":
    // {"median", "p99", "max"}, "draw_ms", "present_ms", "interval_ms", "frames_over_16_7_ms",
    // "frames_over_700_ms", "drawn_area": {"median", "max"}, "target_area": {"median", "max"},
    // "total_area": {"median", "max"} (the two summed frame by frame), "textures": {"alive_max",
    // "bytes_max"}, "resident_mb_max", "memory_mb_max": {"pictures_ram", "decoded_waiting",
    // "pictures_gpu", "render_targets", "sound", "heap_used", "heap_free"}}], "all": the same figures over
    // every frame}.
    nlohmann::ordered_json toJson() const;

    // The area the triangles of `list` cover inside (0, 0, view), as a multiple of that area, as
    // the backend draws them (from the last opaque cover of the whole view on; see firstVisible).
    // Overlapping triangles count once each (that is the point: it measures overdraw).
    static double drawnArea(DrawList& list, Size view);
    // This process's resident memory now, and its peak so far, in bytes (0 when unknown).
    static int64_t residentBytes();
    static int64_t peakResidentBytes();
    // The C library's heap: bytes in use and bytes it keeps free (false where unknown).
    static bool heapBytes(int64_t& used, int64_t& kept);
    // Milliseconds since this process started (from the system's process table).
    static double processAgeMs();

private:
    struct Screen {
        std::string name;
        std::vector<FrameSample> samples;
    };
    std::vector<Screen> screens_;
    double firstFrameMs_ = -1.0;
};

}  // namespace engine
