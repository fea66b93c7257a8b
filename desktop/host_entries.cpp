/*
 * Host calls arrive as text and leave as typed calls on the lumi_bridge_ functions. callHostEntry
 * looks the name up in one static table whose values are closures. Each closure checks the number
 * of arguments, converts them, and calls its bridge function only when everything fits, so a
 * refused call never reaches the bridge. The factories noArgs, boolArg, textArg and twoListArgs
 * build closures by signature, and entries that fit none of them carry a lambda of their own.
 * hostEntryNames reads the same table, so the listed names and the callable ones cannot differ.
 */
#include "desktop/host_entries.h"

#include <cctype>
#include <climits>
#include <functional>
#include <map>
#include <optional>

#include "app/host_bridge.h"
#include "engine/core/log.h"
#include "engine/core/number_text.h"

namespace lumi {

namespace {

// Works on a lowercased copy, so "TRUE" and "False" pass. Nothing is trimmed: " true" gives
// nullopt, as does the empty text.
std::optional<bool> parseBool(const std::string& text) {
    std::string t;
    // tolower is undefined for negative values other than EOF, and a plain char holding a
    // non-ASCII byte may be negative, hence the cast to unsigned char.
    for (char c : text) t += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (t == "true" || t == "1") return true;
    if (t == "false" || t == "0") return false;
    return std::nullopt;
}

// Empty items are kept: "a,,b" gives three items and "a," gives "a" and "". Only a wholly empty
// text gives no items. There is no quoting, so an item cannot contain a comma.
std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    if (text.empty()) return out;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        // For "ab,c" the first pass finds the comma at 2 and takes 2 characters; the second starts
        // at 3, finds none and takes the rest.
        out.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return out;
}

// The pointers borrow from `texts`, which must stay alive and unchanged while they are in use.
std::vector<const char*> pointers(const std::vector<std::string>& texts) {
    std::vector<const char*> out;
    for (const std::string& t : texts) out.push_back(t.c_str());
    return out;
}

using EntryCall = std::function<bool(const std::vector<std::string>& args)>;

// Logs the mismatch itself, so a caller can return the result directly as its refusal.
bool wantArgs(const std::string& entry, const std::vector<std::string>& args, size_t count) {
    if (args.size() == count) return true;
    engine::logWarning("host %s: expects %zu argument(s), got %zu", entry.c_str(), count, args.size());
    return false;
}

// The closure stores the `name` pointer, not a copy of the text, so pass a string that lives as
// long as the table, such as a literal.
EntryCall noArgs(const char* name, void (*fn)()) {
    return [name, fn](const std::vector<std::string>& args) {
        if (!wantArgs(name, args, 0)) return false;
        fn();
        return true;
    };
}

EntryCall boolArg(const char* name, void (*fn)(int)) {
    return [name, fn](const std::vector<std::string>& args) {
        if (!wantArgs(name, args, 1)) return false;
        std::optional<bool> value = parseBool(args[0]);
        if (!value) {
            engine::logWarning("host %s: \"%s\" is not true or false", name, args[0].c_str());
            return false;
        }
        fn(*value ? 1 : 0);
        return true;
    };
}

// The text goes through unconverted, even when empty. The pointer belongs to the caller's `args`
// and is good only as long as that vector is.
EntryCall textArg(const char* name, void (*fn)(const char*)) {
    return [name, fn](const std::vector<std::string>& args) {
        if (!wantArgs(name, args, 1)) return false;
        fn(args[0].c_str());
        return true;
    };
}

// A left-out argument counts as an empty list, so zero, one or two are accepted. The lists may
// differ in length: the single argument "a,b" calls fn with counts 2 and 0.
EntryCall twoListArgs(const char* name, void (*fn)(const char* const*, int, const char* const*, int)) {
    return [name, fn](const std::vector<std::string>& args) {
        if (args.size() > 2) return wantArgs(name, args, 2);
        std::vector<std::string> first = splitList(args.size() > 0 ? args[0] : "");
        std::vector<std::string> second = splitList(args.size() > 1 ? args[1] : "");
        // `a` and `b` point into `first` and `second`, which therefore have to be locals that last
        // until fn returns. For an empty list data() may be null, and the count is 0.
        std::vector<const char*> a = pointers(first), b = pointers(second);
        fn(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()));
        return true;
    };
}

// Built on the first call and shared from then on. Names match exactly, case included. Each name
// is written twice, as the key and for the log lines, so change both together.
const std::map<std::string, EntryCall>& entryTable() {
    static const std::map<std::string, EntryCall> table = {
        {"PauseView", noArgs("PauseView", lumi_bridge_PauseView)},
        {"ResumeView", noArgs("ResumeView", lumi_bridge_ResumeView)},
        {"getMorePath", textArg("getMorePath", lumi_bridge_getMorePath)},
        {"isMoreAppShowFromService",
         boolArg("isMoreAppShowFromService", lumi_bridge_isMoreAppShowFromService)},
        {"isshowFullAdAtLevelScreenFromService",
         boolArg("isshowFullAdAtLevelScreenFromService", lumi_bridge_isshowFullAdAtLevelScreenFromService)},
        {"FullAdClosedCallback", boolArg("FullAdClosedCallback", lumi_bridge_FullAdClosedCallback)},
        {"getMoreAppImgPath", twoListArgs("getMoreAppImgPath", lumi_bridge_getMoreAppImgPath)},
        {"getMoreAppBtnImgPath", twoListArgs("getMoreAppBtnImgPath", lumi_bridge_getMoreAppBtnImgPath)},
        {"getMoreAppExtras",
         [](const std::vector<std::string>& args) {
             if (args.size() > 1) return wantArgs("getMoreAppExtras", args, 1);
             // Numbers are gathered first and handed over in one call, so "1,x" is refused as a
             // whole instead of passing on the 1.
             std::vector<int> values;
             for (const std::string& item : splitList(args.empty() ? "" : args[0])) {
                 std::optional<long> n = engine::parseWholeNumber(item);
                 // long can be wider than int; without the range test the cast below could change
                 // the number.
                 if (!n || *n < INT_MIN || *n > INT_MAX) {
                     engine::logWarning("host getMoreAppExtras: \"%s\" is not a whole number", item.c_str());
                     return false;
                 }
                 values.push_back(static_cast<int>(*n));
             }
             lumi_bridge_getMoreAppExtras(values.data(), static_cast<int>(values.size()));
             return true;
         }},
        {"isAdLoadFirstTimeAtLevelFromService",
         boolArg("isAdLoadFirstTimeAtLevelFromService", lumi_bridge_isAdLoadFirstTimeAtLevelFromService)},
        {"isRewardedVideoAdDisplayFromService",
         boolArg("isRewardedVideoAdDisplayFromService", lumi_bridge_isRewardedVideoAdDisplayFromService)},
        {"isAdColonyAdAvailable", noArgs("isAdColonyAdAvailable", lumi_bridge_isAdColonyAdAvailable)},
        {"AdColonyVideoShown", noArgs("AdColonyVideoShown", lumi_bridge_AdColonyVideoShown)},
        {"getMountFilePath", textArg("getMountFilePath", lumi_bridge_getMountFilePath)},
        {"ScaleMyView", textArg("ScaleMyView", lumi_bridge_ScaleMyView)},
        {"GetAccessModifier",
         [](const std::vector<std::string>& args) {
             if (!wantArgs("GetAccessModifier", args, 0)) return false;
             // An EntryCall can only report true or false, so the returned text is shown through
             // the log.
             engine::logInfo("host GetAccessModifier: %s", lumi_bridge_GetAccessModifier());
             return true;
         }},
        {"SignInSuccessfully", noArgs("SignInSuccessfully", lumi_bridge_SignInSuccessfully)},
        {"SignOutSuccessfully", noArgs("SignOutSuccessfully", lumi_bridge_SignOutSuccessfully)},
        {"videoFailCallback", noArgs("videoFailCallback", lumi_bridge_videoFailCallback)},
        {"CamaraCallback", noArgs("CamaraCallback", lumi_bridge_CamaraCallback)},
        {"SingleGalleryCallback", noArgs("SingleGalleryCallback", lumi_bridge_SingleGalleryCallback)},
        {"CamaraCloseCallback", noArgs("CamaraCloseCallback", lumi_bridge_CamaraCloseCallback)},
        {"saveShareCallback", noArgs("saveShareCallback", lumi_bridge_saveShareCallback)},
    };
    return table;
}

}  // namespace

HostEntryResult callHostEntry(const std::string& entry, const std::vector<std::string>& args) {
    auto it = entryTable().find(entry);
    if (it == entryTable().end()) {
        engine::logWarning("host: no entry point named \"%s\"", entry.c_str());
        return HostEntryResult::UnknownEntry;
    }
    return it->second(args) ? HostEntryResult::Done : HostEntryResult::BadArguments;
}

// The map's byte order puts capitals before small letters: "AdColonyVideoShown" comes first and
// "videoFailCallback" last.
std::vector<std::string> hostEntryNames() {
    std::vector<std::string> names;
    for (const auto& [name, call] : entryTable()) names.push_back(name);
    return names;
}

}  // namespace lumi
