/*
 * Collects per-frame samples by screen name and turns them into a JSON report. The samples are
 * only stored while frames run; the sorting and summing waits until the report is asked for, when
 * the same summary is made for each screen and once more over all samples together. The static
 * functions at the end are separate: they read the process's memory, heap and age from the system
 * and touch none of the recorded samples. A negative number marks an unknown value throughout.
 */
#include "engine/platform/frame_stats.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/render/draw_list.h"
#include "engine/render/still_frame.h"

namespace engine {
namespace {

// Nearest-rank percentile of `values` (sorted here); 0 when empty.
double percentile(std::vector<double> values, double p) {
    // Also keeps std::clamp below from getting a lower bound of 1 above an upper bound of 0, which
    // is undefined.
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    // With 10 samples p99 gives ceil(9.9) = 10, the largest; with 150 it gives ceil(148.5) = 149,
    // the second largest.
    const size_t rank = static_cast<size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
    // The rank counts from 1, so p = 0 would otherwise index before the first value.
    return values[std::clamp<size_t>(rank, 1, values.size()) - 1];
}

// To `digits` decimals, so that the file shows 146.2 rather than 146.20000000000002.
double rounded(double value, int digits) {
    const double scale = std::pow(10.0, digits);
    return std::round(value * scale) / scale;
}

// An empty list gives zeros, as the draw times do when no frame was drawn.
nlohmann::ordered_json spread(const std::vector<double>& values) {
    return {{"median", rounded(percentile(values, 50.0), 3)},
            {"p99", rounded(percentile(values, 99.0), 3)},
            {"max", rounded(values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()), 3)}};
}

nlohmann::ordered_json areaSpread(const std::vector<double>& values) {
    return {{"median", rounded(percentile(values, 50.0), 4)},
            {"max", rounded(values.empty() ? 0.0 : *std::max_element(values.begin(), values.end()), 4)}};
}

double megabytes(int64_t bytes, int digits = 1) {
    return rounded(static_cast<double>(bytes) / (1024.0 * 1024.0), digits);
}

// To the hundredth of a megabyte: a small screen's pictures still show.
nlohmann::ordered_json memoryFigures(const FrameSample& s) {
    // An unknown heap figure stays exactly -1; converted to megabytes, -1 byte would round to zero
    // and look like a measurement.
    return {{"pictures_ram", megabytes(s.pictureRamBytes, 2)},
            {"decoded_waiting", megabytes(s.decodedWaitingBytes, 2)},
            {"pictures_gpu", megabytes(s.pictureGpuBytes, 2)},
            {"render_targets", megabytes(s.targetGpuBytes, 2)},
            {"sound", megabytes(s.soundBytes, 2)},
            {"heap_used", s.heapUsedBytes < 0 ? -1.0 : megabytes(s.heapUsedBytes, 2)},
            {"heap_free", s.heapFreeBytes < 0 ? -1.0 : megabytes(s.heapFreeBytes, 2)}};
}

nlohmann::ordered_json summary(const std::vector<const FrameSample*>& samples) {
    std::vector<double> logic, draw, present, interval, area, targets, total;
    int64_t overBudget = 0, overStall = 0, alive = 0, bytes = 0, resident = 0;
    FrameSample most;  // each memory figure's largest
    // Starting at -1 lets the maximum stay -1 when no sample knew its heap.
    most.heapUsedBytes = most.heapFreeBytes = -1;
    for (const FrameSample* s : samples) {
        most.pictureRamBytes = std::max(most.pictureRamBytes, s->pictureRamBytes);
        most.decodedWaitingBytes = std::max(most.decodedWaitingBytes, s->decodedWaitingBytes);
        most.pictureGpuBytes = std::max(most.pictureGpuBytes, s->pictureGpuBytes);
        most.targetGpuBytes = std::max(most.targetGpuBytes, s->targetGpuBytes);
        most.soundBytes = std::max(most.soundBytes, s->soundBytes);
        most.heapUsedBytes = std::max(most.heapUsedBytes, s->heapUsedBytes);
        most.heapFreeBytes = std::max(most.heapFreeBytes, s->heapFreeBytes);
        logic.push_back(s->logicMs);
        // Undrawn frames hold zeros for these two times, which would pull the medians down.
        if (s->drawn) {
            draw.push_back(s->drawMs);
            present.push_back(s->presentMs);
        }
        area.push_back(s->drawnArea);
        targets.push_back(s->targetArea);
        // Summed per frame because the two peaks may fall in different frames: areas 2 + 0 and
        // then 0 + 3 peak at 3 in total, not 5.
        total.push_back(s->drawnArea + s->targetArea);
        // A negative interval has no previous frame to measure from and would distort the median.
        if (s->intervalMs >= 0.0) {
            interval.push_back(s->intervalMs);
            if (s->intervalMs > FrameStats::kBudgetMs) ++overBudget;
            // A stall is counted as over budget too, so the two counts overlap.
            if (s->intervalMs > FrameStats::kStallMs) ++overStall;
        }
        alive = std::max(alive, s->texturesAlive);
        bytes = std::max(bytes, s->textureBytes);
        resident = std::max(resident, s->residentBytes);
    }
    // Each memory maximum is taken by itself, so the figures may come from different frames and
    // need not add up to a moment that existed.
    return {{"frames", samples.size()},
            {"logic_ms", spread(logic)},
            {"draw_ms", spread(draw)},
            {"present_ms", spread(present)},
            {"interval_ms", spread(interval)},
            {"frames_over_16_7_ms", overBudget},
            {"frames_over_700_ms", overStall},
            {"drawn_area", areaSpread(area)},
            {"target_area", areaSpread(targets)},
            {"total_area", areaSpread(total)},
            {"textures", {{"alive_max", alive}, {"bytes_max", bytes}}},
            {"resident_mb_max", megabytes(resident)},
            {"memory_mb_max", memoryFigures(most)}};
}

}  // namespace

void FrameStats::record(const std::string& screen, const FrameSample& sample) {
    // A linear search over a vector keeps the screens in the order they first appeared, which is
    // also their order in the report.
    auto found =
        std::find_if(screens_.begin(), screens_.end(), [&](const Screen& s) { return s.name == screen; });
    if (found == screens_.end()) {
        screens_.push_back({screen, {}});
        // push_back may move the storage, so the iterator is taken afresh.
        found = screens_.end() - 1;
    }
    found->samples.push_back(sample);
}

void FrameStats::noteFirstFrame(double ms) {
    // The negative start value means unset, so later calls change nothing.
    if (firstFrameMs_ < 0.0) firstFrameMs_ = ms;
}

size_t FrameStats::frameCount() const {
    size_t n = 0;
    for (const Screen& s : screens_) n += s.samples.size();
    return n;
}

nlohmann::ordered_json FrameStats::toJson() const {
    nlohmann::ordered_json out;
    // Written as null, not as a negative time, when no first frame was noted.
    out["first_frame_ms"] = firstFrameMs_ < 0.0 ? nlohmann::ordered_json(nullptr)
                                                : nlohmann::ordered_json(rounded(firstFrameMs_, 2));
    out["peak_resident_mb"] = rounded(static_cast<double>(peakResidentBytes()) / (1024.0 * 1024.0), 1);
    out["frames"] = frameCount();
    // Finds the one frame with the highest resident memory; the strict comparison keeps the
    // earliest of equals. Its figures all belong to the same moment, unlike the separate maxima of
    // summary().
    const FrameSample* peak = nullptr;
    std::string peakScreen;
    for (const Screen& screen : screens_)
        for (const FrameSample& s : screen.samples)
            if (!peak || s.residentBytes > peak->residentBytes) {
                peak = &s;
                peakScreen = screen.name;
            }
    // Without samples the "at_peak" key is left out.
    if (peak) {
        nlohmann::ordered_json atPeak = {{"screen", peakScreen},
                                         {"resident_mb", megabytes(peak->residentBytes)}};
        atPeak.update(memoryFigures(*peak));
        out["at_peak"] = std::move(atPeak);
    }
    nlohmann::ordered_json screens = nlohmann::ordered_json::array();
    // Pointers into the screens' own vectors avoid copying samples; they hold because nothing is
    // recorded during this const call.
    std::vector<const FrameSample*> all;
    for (const Screen& screen : screens_) {
        std::vector<const FrameSample*> samples;
        for (const FrameSample& s : screen.samples) samples.push_back(&s);
        all.insert(all.end(), samples.begin(), samples.end());
        nlohmann::ordered_json entry = {{"screen", screen.name}};
        entry.update(summary(samples));
        screens.push_back(std::move(entry));
    }
    out["screens"] = std::move(screens);
    out["all"] = summary(all);
    return out;
}

// The list is not const because finding the first visible quad may sort its commands. A cover of
// the whole view with a half-window rectangle above it gives 1.5.
double FrameStats::drawnArea(DrawList& list, Size view) {
    if (view.width <= 0 || view.height <= 0) return 0.0;
    const double area = areaBetween(list, firstVisible(list, view), endOf(list), view);
    return area / (static_cast<double>(view.width) * view.height);
}

bool FrameStats::heapBytes(int64_t& used, int64_t& kept) {
#ifdef __GLIBC__
    const struct mallinfo2 info = mallinfo2();
    // Large blocks that the C library maps directly are counted apart from its arenas, so both are
    // added.
    used = static_cast<int64_t>(info.uordblks + info.hblkhd);
    kept = static_cast<int64_t>(info.fordblks);
    return true;
#else
    used = kept = -1;
    return false;
#endif
}

int64_t FrameStats::residentBytes() {
    // The first two numbers are total and resident size in pages; 5000 resident pages of 4096
    // bytes make 20480000 bytes.
    std::ifstream statm("/proc/self/statm");
    long long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<int64_t>(resident) * sysconf(_SC_PAGESIZE);
}

int64_t FrameStats::peakResidentBytes() {
    struct rusage usage {};
    if (getrusage(RUSAGE_SELF, &usage) != 0) return 0;
    return static_cast<int64_t>(usage.ru_maxrss) * 1024;  // kilobytes on Linux
}

double FrameStats::processAgeMs() {
    // Field 22 of /proc/self/stat is the start time in clock ticks since boot; the command name
    // (field 2) may hold spaces, so counting starts after its closing parenthesis.
    std::ifstream in("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The last parenthesis is searched for, since the command name may contain one itself.
    const size_t close = text.rfind(')');
    if (close == std::string::npos) return -1.0;
    // Skips the parenthesis and the space after it, so the first word read is field 3, where the
    // loop starts counting.
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long startTicks = 0;
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22) startTicks = std::strtoull(field.c_str(), nullptr, 10);
    }
    // This clock includes time spent suspended, as the start time does; a clock that stops during
    // suspend would give too small an age.
    struct timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double ticks = static_cast<double>(sysconf(_SC_CLK_TCK));
    const double nowMs = static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
    // At 100 ticks a second, a start of 250000 ticks is 2500000 ms; with the clock at 2500420 ms
    // the age is 420 ms, exact only to one tick.
    return nowMs - static_cast<double>(startTicks) / ticks * 1000.0;
}

}  // namespace engine
