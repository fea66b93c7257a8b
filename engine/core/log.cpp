/*
 * Formats messages and hands each one to stderr and to the live LogCapture objects. The
 * printf-style helpers all end in logLine, which holds one mutex while it writes, so lines from
 * several threads don't mix. The shared state sits in function-local statics, which are built on
 * first use and so can serve logging during static initialisation.
 */
#include "engine/core/log.h"

#include <algorithm>
#include <cstdarg>
#include <mutex>

namespace engine {
namespace {

std::mutex& logMutex() {
    static std::mutex mutex;
    return mutex;
}
std::vector<LogCapture*>& captures() {
    static std::vector<LogCapture*> list;
    return list;
}
bool& toStderr() {
    static bool enabled = true;
    return enabled;
}

const char* levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "?";
}

std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The measuring pass uses up its argument list, so it works on a copy and leaves args for the
    // second pass.
    va_copy(copy, args);
    int needed = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (needed <= 0) return {};
    std::string text(static_cast<size_t>(needed), '\0');
    // For "%d items" with 12, needed is 8. The size passed is 9, as vsnprintf also writes the
    // terminator, which lands on the one the string already keeps.
    std::vsnprintf(text.data(), text.size() + 1, format, args);
    return text;
}

}  // namespace

void logLine(LogLevel level, const std::string& message) {
    std::lock_guard<std::mutex> lock(logMutex());
    if (toStderr()) std::fprintf(stderr, "[lumi %s] %s\n", levelName(level), message.c_str());
    // Captures get the bare message, without the level prefix printed to stderr.
    for (LogCapture* capture : captures()) capture->lines_.push_back(message);
}

// A macro, because va_start has to run in the variadic function itself and name its last fixed
// parameter, format.
#define LUMI_LOG_VARIADIC(level)              \
    va_list args;                             \
    va_start(args, format);                   \
    std::string text = vformat(format, args); \
    va_end(args);                             \
    logLine(level, text)

void logInfo(const char* format, ...) { LUMI_LOG_VARIADIC(LogLevel::Info); }
void logWarning(const char* format, ...) { LUMI_LOG_VARIADIC(LogLevel::Warning); }
void logError(const char* format, ...) { LUMI_LOG_VARIADIC(LogLevel::Error); }

void setLogToStderr(bool enabled) {
    std::lock_guard<std::mutex> lock(logMutex());
    toStderr() = enabled;
}

LogCapture::LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    captures().push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard<std::mutex> lock(logMutex());
    auto& list = captures();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

int LogCapture::count(const std::string& needle) const {
    return static_cast<int>(std::count_if(lines_.begin(), lines_.end(), [&](const std::string& line) {
        return line.find(needle) != std::string::npos;
    }));
}

}  // namespace engine
