#include "engine/storage/file_utils.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

// Whether `path` is a folder only this user can use: a real folder (not a link to one), owned by
// us, that nobody else may enter. `why` says what is wrong when it is not.
bool isPrivateFolder(const std::string& path, std::string& why) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (S_ISLNK(st.st_mode))
        why = "it is a symbolic link";
    else if (!S_ISDIR(st.st_mode))
        why = "it is not a folder";
    else if (st.st_uid != ::geteuid())
        why = "it belongs to another user";
    else if ((st.st_mode & 077) != 0)
        why = "other users may use it";
    return why.empty();
}

// The home folder the user database gives for this user, when it is a folder of ours.
std::string homeFromUserDatabase() {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir || found->pw_dir[0] != '/')
        return {};
    struct stat st {};
    if (::stat(found->pw_dir, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return {};
    return found->pw_dir;
}

// $XDG_DATA_HOME/lumi-supermarket, else ~/.local/share/lumi-supermarket (HOME, or the user
// database when HOME is not set), else a private folder of this user's: "lumi-supermarket" in
// $XDG_RUNTIME_DIR or /run/user/UID when that is private, or "lumi-supermarket-UID" made 0700
// in the temporary folder. The shared temporary folder is anyone's: a name there that another
// user made first (or a link) is never used; the run then gets a fresh private folder of its
// own, and says that its settings will not last.
std::string defaultWritablePath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return withTrailingSlash(std::string(xdg) + "/lumi-supermarket");
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/')
        return withTrailingSlash(std::string(home) + "/.local/share/lumi-supermarket");
    const std::string userHome = homeFromUserDatabase();
    if (!userHome.empty()) return withTrailingSlash(userHome + "/.local/share/lumi-supermarket");

    const std::string uid = std::to_string(::geteuid());
    std::string why;
    for (std::string runtime :
         {std::string(std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : ""),
          "/run/user/" + uid}) {
        if (!runtime.empty() && runtime[0] == '/' && isPrivateFolder(runtime, why))
            return withTrailingSlash(runtime + "/lumi-supermarket");
    }
    std::error_code ec;
    fs::path tmp = fs::temp_directory_path(ec);
    if (ec) tmp = "/tmp";
    return FileUtils::privateFolderIn(tmp.string());
}

}  // namespace

FileUtils& FileUtils::instance() {
    static FileUtils files;
    return files;
}

std::string FileUtils::privateFolderIn(const std::string& sharedFolder) {
    const fs::path shared(sharedFolder);
    const std::string own = (shared / ("lumi-supermarket-" + std::to_string(::geteuid()))).string();
    std::string why;
    // mkdir never follows a link and fails on any name that is there already; then it must be ours.
    if ((::mkdir(own.c_str(), 0700) == 0 || errno == EEXIST) && isPrivateFolder(own, why))
        return withTrailingSlash(own);
    if (why.empty()) why = std::strerror(errno);
    std::string fresh = (shared / "lumi-supermarket-XXXXXX").string();
    if (::mkdtemp(fresh.data())) {
        logError(
            "no home folder, and %s cannot be used (%s): this run keeps its files in %s, and its "
            "settings will not be there next time",
            own.c_str(), why.c_str(), fresh.c_str());
        return withTrailingSlash(fresh);
    }
    logError(
        "no home folder, and no private folder could be made in %s (%s): settings are kept in "
        "memory only",
        sharedFolder.c_str(), std::strerror(errno));
    return {};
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

const std::string& FileUtils::writablePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!writableCreated_) {
        // Chosen and created on first use, so a program that never writes leaves no folder
        // behind. Empty when there is no safe place (writers then keep to memory).
        if (writablePath_.empty()) writablePath_ = defaultWritablePath();
        std::error_code ec;
        if (!writablePath_.empty()) fs::create_directories(writablePath_, ec);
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
