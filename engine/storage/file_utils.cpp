/*
 * Finds assets by trying search folders in order, reads whole files into memory, and chooses the
 * folder for saved data. readFile goes through fullPathForLoading, which uses findFullPath and
 * records names that were not found, while readPath takes a path as it stands and records nothing.
 * The mutex guards the two report sets and the writable path state. It does not cover the search
 * paths, so set those before other threads look up files.
 */
#include "engine/storage/file_utils.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/core/log.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// The error_code overload turns a failed status query into false instead of an exception. Links
// are followed, and folders do not count.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(fs::path(path), ec);
}

// Empty stays empty, since adding a slash would turn it into the root folder.
std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// $XDG_DATA_HOME/lumi-supermarket, else ~/.local/share/lumi-supermarket, else the temp folder.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative value is passed over like an unset one, so the result does not depend on the
    // working directory.
    if (xdg && xdg[0] == '/') return withTrailingSlash(std::string(xdg) + "/lumi-supermarket");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return withTrailingSlash(std::string(home) + "/.local/share/lumi-supermarket");
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    return withTrailingSlash((tmp / "lumi-supermarket").string());
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils files;
    return files;
}

void FileUtils::setSearchPaths(std::vector<std::string> paths) { searchPaths_ = std::move(paths); }

void FileUtils::addSearchPathFront(const std::string& path) {
    // The new folder wins over those already listed: with "base" present, adding "mod" makes
    // "ui/a.png" try "mod/ui/a.png" first.
    searchPaths_.insert(searchPaths_.begin(), path);
}

std::string FileUtils::findFullPath(const std::string& name) const {
    if (name.empty()) return {};
    if (name.front() == '/') return isRegularFile(name) ? name : std::string();
    // Without search folders, a relative name is resolved against the working directory; an empty
    // folder entry below does the same.
    if (searchPaths_.empty()) return isRegularFile(name) ? name : std::string();
    for (const std::string& dir : searchPaths_) {
        std::string candidate = dir.empty() ? name : withTrailingSlash(dir) + name;
        if (isRegularFile(candidate)) return candidate;
    }
    return {};
}

// Matches come in search order, so the first equals findFullPath's result. A folder listed twice
// yields its file twice.
std::vector<std::string> FileUtils::findAllPaths(const std::string& name) const {
    std::vector<std::string> out;
    if (name.empty()) return out;
    if (name.front() == '/' || searchPaths_.empty()) {
        if (isRegularFile(name)) out.push_back(name);
        return out;
    }
    for (const std::string& dir : searchPaths_) {
        std::string candidate = dir.empty() ? name : withTrailingSlash(dir) + name;
        if (isRegularFile(candidate)) out.push_back(candidate);
    }
    return out;
}

bool FileUtils::readPath(const std::string& path, std::string& contents) {
    contents.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    // An empty file sets the fail state on buffer, not on in, so it still succeeds with empty
    // contents.
    buffer << in.rdbuf();
    if (in.bad()) return false;
    contents = buffer.str();
    return true;
}

std::string FileUtils::outputPathProblem(const std::string& path, std::string& resolved) {
    resolved = path;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec))) {
        fs::path target = fs::weakly_canonical(fs::path(path), ec);
        if (ec) return "the link cannot be followed: " + ec.message();
        resolved = target.string();
    }
    fs::file_status status = fs::status(resolved, ec);
    // A path that does not exist yet is acceptable, since the writer can create it.
    if (!fs::exists(status) || fs::is_regular_file(status)) return {};
    if (fs::is_directory(status)) return "it is a folder";
    return "it is not a regular file (a FIFO, a device or a socket)";
}

std::string FileUtils::fullPathForLoading(const std::string& name) {
    std::string path = findFullPath(name);
    if (!path.empty()) return path;
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // insert reports true only for a new name, which limits the warning to one per name. The
        // lock ends before logging, so the logger never runs with the mutex held.
        first = missing_.insert(name).second;
    }
    if (first) logWarning("missing asset: %s", name.empty() ? "(no name)" : name.c_str());
    return {};
}

bool FileUtils::readFile(const std::string& name, std::string& contents) {
    contents.clear();
    std::string path = fullPathForLoading(name);
    if (path.empty()) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        reportBrokenAsset(name, "cannot be opened");
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad()) {
        reportBrokenAsset(name, "cannot be read");
        return false;
    }
    contents = buffer.str();
    return true;
}

// Only the first reason for a name is logged; later ones are dropped until clearAssetReports.
void FileUtils::reportBrokenAsset(const std::string& name, const std::string& why) {
    bool first = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        first = broken_.insert(name).second;
    }
    if (first) logWarning("broken asset: %s: %s", name.c_str(), why.c_str());
}

std::vector<std::string> FileUtils::missingAssets() const {
    // The copy is made under the lock, so callers can walk it while other threads add names.
    std::lock_guard<std::mutex> lock(mutex_);
    return {missing_.begin(), missing_.end()};
}

std::vector<std::string> FileUtils::brokenAssets() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {broken_.begin(), broken_.end()};
}

// Emptying the sets also lets the same names be warned about again.
void FileUtils::clearAssetReports() {
    std::lock_guard<std::mutex> lock(mutex_);
    missing_.clear();
    broken_.clear();
}

// The returned reference outlives the lock, and a later setWritablePath changes the string it
// refers to.
const std::string& FileUtils::writablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (writablePath_.empty()) writablePath_ = defaultWritablePath();
    if (!writableCreated_) {
        // Created on first use, so a program that never writes leaves no folder behind.
        std::error_code ec;
        fs::create_directories(writablePath_, ec);
        if (ec)
            logWarning("cannot create the writable folder %s: %s", writablePath_.c_str(),
                       ec.message().c_str());
        writableCreated_ = true;  // one attempt: writers report their own failures
    }
    return writablePath_;
}

// Creates nothing itself: clearing the flag makes the next writablePath call do so. An empty path
// brings back the default folder.
void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withTrailingSlash(path);
    writableCreated_ = false;
}

}  // namespace engine
