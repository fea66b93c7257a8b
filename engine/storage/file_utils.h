#pragma once
// Finding the game's files by name.
//
// Search paths are tried in order (the --assets folder first, then the built pack). An absolute
// path is used as it is. A load request that finds nothing is logged once per name and
// remembered, so headless tests can fail on any asset the game asked for and did not get.
// exists() is a quiet question: it is not a request and is never recorded as a miss.

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace engine {

class FileUtils {
public:
    static FileUtils& instance();

    void setSearchPaths(std::vector<std::string> paths);
    void addSearchPathFront(const std::string& path);
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Full path of an existing file, or "" (quiet).
    std::string findFullPath(const std::string& name) const;
    bool exists(const std::string& name) const { return !findFullPath(name).empty(); }

    // Every search folder's file of that name, in search order (quiet). An absolute name gives
    // itself when it exists.
    std::vector<std::string> findAllPaths(const std::string& name) const;
    // Whole contents of the file at `path` (no search, nothing recorded); false when unreadable.
    static bool readPath(const std::string& path, std::string& contents);

    // Where a file the program writes (settings, dumps, pictures) really goes. Links are followed,
    // so the link stays and its target is written, the same for every writer. "" when it may be
    // written; otherwise why not (a folder, a FIFO or device that would block or swallow it).
    static std::string outputPathProblem(const std::string& path, std::string& resolved);

    // Full path for a load request; logs and records a miss when absent.
    std::string fullPathForLoading(const std::string& name);
    // Whole file contents for a load request; false (and a recorded miss) when it cannot be read.
    bool readFile(const std::string& name, std::string& contents);

    // Records a file that exists but could not be used (corrupt picture, bad JSON ...).
    void reportBrokenAsset(const std::string& name, const std::string& why);

    std::vector<std::string> missingAssets() const;
    std::vector<std::string> brokenAssets() const;
    void clearAssetReports();

    // The folder where the game may write (pictures it saves, the settings file), ending in '/'.
    // Default: $XDG_DATA_HOME/lumi-supermarket/ or ~/.local/share/lumi-supermarket/, created the
    // first time it is asked for.
    // With neither XDG_DATA_HOME nor a home folder: the user database's home, else a private
    // folder of this user's (see privateFolderIn). Empty when there is no safe place at all.
    const std::string& writablePath() const;
    // "lumi-supermarket-UID" in a folder others may write to (the temporary folder), made 0700;
    // a name there that is a link, not a folder, someone else's or open to others is never used:
    // a fresh private folder (mkdtemp) is made instead and the reason logged. Ends in '/'; empty
    // (logged) when not even that can be made.
    static std::string privateFolderIn(const std::string& sharedFolder);
    void setWritablePath(const std::string& path);

private:
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
    mutable bool writableCreated_ = false;
    mutable std::mutex mutex_;
    std::set<std::string> missing_;
    std::set<std::string> broken_;
};

}  // namespace engine
