/* Loaded with LD_PRELOAD into a program under measurement (the game, or SDL's own test programs),
 * so that both are timed the same way from outside: every SDL_RenderPresent is stamped, and when
 * the program ends one JSON line goes to $PRESENT_PROBE_OUT:
 *   first_frame_ms   from $PRESENT_PROBE_SPAWN_NS (CLOCK_MONOTONIC when the parent started it) to
 *                    the return of the first present;
 *   frames, interval_ms {median, p99, max}, frames_over_16_7_ms, frames_over_100_ms;
 *   busy_ms {median, p99, max}: from one present's return to the next present's call, the time the
 *                    program spends making a frame (the wait for the display is not in it);
 *   present_ms {median, p99, max}: the present itself, from its call to its return;
 *   cpu_ms {median, p99, max}: CPU time of the whole process (every thread: the GL driver fills
 *                    pixels on threads of its own) from one present's return to the next one's;
 *                    SDL hands its drawing to GL at the present, so this, not busy_ms, is the
 *                    work of a frame;
 *   peak_resident_mb, cores_busy (user + system CPU time over wall time since the first present);
 *   width, height    the renderer's output size at the first present. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

typedef struct SDL_Renderer SDL_Renderer;

static double* stamps;  /* each present's return */
static double* busy;    /* busy[i]: from stamps[i] to the call of present i + 1 */
static double* inside;  /* inside[i]: present i, call to return */
static double* cpu;     /* cpu[i]: process CPU time at the return of present i */
static size_t count, capacity;
static double cpuAtFirst;
static int outWidth, outHeight;

static double nowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

static double cpuMs(void) {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

void SDL_RenderPresent(SDL_Renderer* renderer) {
    static void (*real)(SDL_Renderer*);
    if (!real) real = (void (*)(SDL_Renderer*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    const double called = nowMs();
    if (count > 0) busy[count - 1] = called - stamps[count - 1];
    real(renderer);
    if (count == capacity) {
        size_t grown = capacity ? capacity * 2 : 4096;
        double* more = realloc(stamps, grown * sizeof(double));
        if (!more) return;
        stamps = more;
        more = realloc(busy, grown * sizeof(double));
        if (!more) return;
        busy = more;
        more = realloc(inside, grown * sizeof(double));
        if (!more) return;
        inside = more;
        more = realloc(cpu, grown * sizeof(double));
        if (!more) return;
        cpu = more;
        capacity = grown;
    }
    if (count == 0) {
        int (*size)(SDL_Renderer*, int*, int*) =
            (int (*)(SDL_Renderer*, int*, int*))dlsym(RTLD_DEFAULT, "SDL_GetRendererOutputSize");
        if (size) size(renderer, &outWidth, &outHeight);
        cpuAtFirst = cpuMs();
    }
    stamps[count] = nowMs();
    inside[count] = stamps[count] - called;
    cpu[count] = cpuMs();
    ++count;
}

static int byValue(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return x < y ? -1 : x > y;
}

static double rank(const double* sorted, size_t n, double p) {
    if (n == 0) return 0.0;
    size_t r = (size_t)(p / 100.0 * (double)n + 0.999999);
    if (r < 1) r = 1;
    if (r > n) r = n;
    return sorted[r - 1];
}

__attribute__((destructor)) static void report(void) {
    const char* path = getenv("PRESENT_PROBE_OUT");
    if (!path || count == 0) return;
    const char* spawn = getenv("PRESENT_PROBE_SPAWN_NS");
    double first = spawn ? stamps[0] - (double)strtoull(spawn, NULL, 10) / 1e6 : -1.0;
    size_t n = count > 1 ? count - 1 : 0;
    double* intervals = malloc((n ? n : 1) * sizeof(double));
    size_t over16 = 0, over100 = 0;
    for (size_t i = 0; i < n; ++i) {
        intervals[i] = stamps[i + 1] - stamps[i];
        if (intervals[i] > 1000.0 / 60.0) ++over16;
        if (intervals[i] > 100.0) ++over100;
    }
    qsort(intervals, n, sizeof(double), byValue);
    /* The last present's busy time is never closed by another present. */
    double* busySorted = malloc((n ? n : 1) * sizeof(double));
    if (n) memcpy(busySorted, busy, n * sizeof(double));
    qsort(busySorted, n, sizeof(double), byValue);
    qsort(inside, count, sizeof(double), byValue);
    double* work = malloc((n ? n : 1) * sizeof(double));
    for (size_t i = 0; i < n; ++i) work[i] = cpu[i + 1] - cpu[i];
    qsort(work, n, sizeof(double), byValue);
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    double wall = stamps[count - 1] - stamps[0];
    FILE* out = fopen(path, "w");
    if (out) {
        fprintf(
            out,
            "{\"first_frame_ms\": %.2f, \"frames\": %zu, \"interval_ms\": {\"median\": %.3f, \"p99\": %.3f, "
            "\"max\": %.3f}, \"frames_over_16_7_ms\": %zu, \"frames_over_100_ms\": %zu, "
            "\"busy_ms\": {\"median\": %.3f, \"p99\": %.3f, \"max\": %.3f}, "
            "\"present_ms\": {\"median\": %.3f, \"p99\": %.3f, \"max\": %.3f}, "
            "\"cpu_ms\": {\"median\": %.3f, \"p99\": %.3f, \"max\": %.3f}, "
            "\"peak_resident_mb\": %.1f, \"cores_busy\": %.2f, \"width\": %d, \"height\": %d}\n",
            first, count, rank(intervals, n, 50), rank(intervals, n, 99), n ? intervals[n - 1] : 0.0, over16,
            over100, rank(busySorted, n, 50), rank(busySorted, n, 99), n ? busySorted[n - 1] : 0.0,
            rank(inside, count, 50), rank(inside, count, 99), inside[count - 1], rank(work, n, 50),
            rank(work, n, 99), n ? work[n - 1] : 0.0,
            (double)u.ru_maxrss / 1024.0, wall > 0 ? (cpuMs() - cpuAtFirst) / wall : 0.0, outWidth, outHeight);
        fclose(out);
    }
    free(work);
    free(busySorted);
    free(intervals);
}
