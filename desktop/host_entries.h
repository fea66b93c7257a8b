#pragma once
// The headless script's `host ENTRY ARG...` command: an incoming host entry point called by its
// name with text arguments, as the host would call it. Booleans "true"/"false"/"1"/"0", numbers in
// decimal, arrays as comma lists ("" is empty). The entry points themselves are the bridge's
// (app/host_bridge.h); this file only turns text into their arguments.

#include <string>
#include <vector>

namespace lumi {

enum class HostEntryResult { Done, UnknownEntry, BadArguments };

// Unknown entries and arguments that do not fit the entry log one line and change nothing.
HostEntryResult callHostEntry(const std::string& entry, const std::vector<std::string>& args);
// Every entry name callHostEntry knows, sorted.
std::vector<std::string> hostEntryNames();

}  // namespace lumi
