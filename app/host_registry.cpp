// The host bridge's registry: the host's classes by role, the methods the host answers, and the
// bounded log of every outgoing call (app/host_bridge.h).
#include "app/host_bridge.h"

#include <map>
#include <mutex>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/core/director.h"
#include "engine/core/log.h"
#include "engine/core/recent_window.h"

// --- roles -----------------------------------------------------------------------------------------

const char* hostRoleName(HostRole role) {
    // There is no default case, so compilers that check enum switches can point out a role added
    // without a name here. The return after the switch covers values outside the enum.
    switch (role) {
        case HostRole::HostActivity:
            return "host_activity";
        case HostRole::Bridge:
            return "bridge";
        case HostRole::AdsActivity:
            return "ads_activity";
    }
    return "unknown";
}

const char* hostClassPath(HostRole role) {
    switch (role) {
        case HostRole::HostActivity:
            return host_config::kHostActivityClass;
        case HostRole::Bridge:
            return host_config::kBridgeClass;
        case HostRole::AdsActivity:
            return host_config::kAdsActivityClass;
    }
    return "";
}

// --- the registry ----------------------------------------------------------------------------------

bool HostRegistry::Key::operator<(const Key& o) const {
    // Compares class path first, then method, then signature, which gives the strict ordering
    // std::map needs. Two overloads that differ just in signature are separate entries.
    return std::tie(classPath, method, signature) < std::tie(o.classPath, o.method, o.signature);
}

HostRegistry& HostRegistry::instance() {
    // Built on first use; the language guarantees one construction even when several threads
    // arrive together.
    static HostRegistry registry;
    return registry;
}

void HostRegistry::registerMethod(const std::string& classPath, const std::string& method,
                                  const std::string& signature, Method fn) {
    std::lock_guard<std::mutex> lock(mutex_);
    Key key{classPath, method, signature};
    // An empty function removes the entry and is not stored, so hasMethod is true just for keys
    // that call can run. Registering a key again replaces its method.
    if (fn) {
        methods_[key] = std::move(fn);
    } else {
        methods_.erase(key);
    }
}

void HostRegistry::unregisterAll() {
    // A call that has already copied its method still runs it after this returns, so what the
    // method captured must live until then.
    std::lock_guard<std::mutex> lock(mutex_);
    methods_.clear();
}

bool HostRegistry::hasMethod(const std::string& classPath, const std::string& method,
                             const std::string& signature) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return methods_.count(Key{classPath, method, signature}) != 0;
}

bool HostRegistry::call(HostRole role, const std::string& method, const std::string& signature,
                        const std::vector<std::string>& args) {
    Method fn;
    HostCallRecord record;
    // Game time belongs to the main thread; the only call made elsewhere (ScaleMyView's start-up
    // notice) happens before the first frame, when the time is 0.
    record.t = isHostBridgeMainThread() ? engine::Director::instance().totalTime() : 0.0;
    record.role = hostRoleName(role);
    record.method = method;
    record.signature = signature;
    record.args = args;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = methods_.find(Key{hostClassPath(role), method, signature});
        // The method is copied under the lock and run after its release. std::mutex is not
        // recursive, so a method that called back into the registry would deadlock if it ran under
        // the lock; the copy also survives an unregister in between.
        if (it != methods_.end()) fn = it->second;
        record.found = static_cast<bool>(fn);
        // Logged before the method runs, so calls the method makes itself come later in the log
        // than the call that caused them.
        log_.push_back(record);
        engine::keepRecent(log_, kMaxCallLog, droppedCalls_);
    }
    if (!fn) return false;
    fn(args);
    return true;
}

std::vector<HostCallRecord> HostRegistry::callLog() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Returns a copy, so the caller can walk it without the lock while other calls go on logging.
    return log_;
}

uint64_t HostRegistry::droppedCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return droppedCalls_;
}

void HostRegistry::clearCallLog() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Log and dropped count are reset under one lock, so the count refers to the calls since the
    // last clear.
    log_.clear();
    droppedCalls_ = 0;
}

void HostRegistry::describeCalls(nlohmann::json& out) const {
    // Whatever the caller had in the value is replaced, and an empty log gives an empty array, not
    // null. The loop walks one snapshot, so the lock is not held while the JSON is built.
    out = nlohmann::json::array();
    for (const HostCallRecord& r : callLog()) {
        out.push_back({{"t", r.t},
                       {"role", r.role},
                       {"method", r.method},
                       {"signature", r.signature},
                       {"args", r.args},
                       {"found", r.found}});
    }
}
