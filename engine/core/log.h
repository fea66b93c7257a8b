#pragma once
// Logging for the whole program. One line per event; a missing or broken asset logs exactly one
// line naming the file. Tests can capture lines to assert that a failure was reported.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

// Writes one line (no trailing newline needed) to stderr and to every capture sink.
void logLine(LogLevel level, const std::string& message);

// printf-style helpers.
void logInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logWarning(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Silences stderr output (lines are still delivered to captures). Headless runs keep it on.
void setLogToStderr(bool enabled);

// Collects every line logged while it lives (nesting allowed). Main thread only.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Number of captured lines containing `needle`.
    int count(const std::string& needle) const;

private:
    friend void logLine(LogLevel, const std::string&);
    std::vector<std::string> lines_;
};

}  // namespace engine
