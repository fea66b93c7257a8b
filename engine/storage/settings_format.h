#pragma once
// The settings file's format, for the store (engine/storage/settings_store.h): reading and
// writing the document, and the conversions between stored types the typed getters make.

#include <map>
#include <string>
#include <vector>

#include "engine/storage/settings_store.h"

namespace engine::settings_format {

using Entry = SettingsStore::Entry;

// Reads the whole document; `why` says why nothing could be read (not JSON, not an object). Every
// entry that cannot be used is left out and described in `badEntries`: one damaged entry never
// costs the others.
std::map<std::string, Entry> decode(const std::string& text, std::string& why,
                                    std::vector<std::string>& badEntries);
// The document for these entries (text that is not UTF-8 gets replacement characters).
std::string encode(const std::map<std::string, Entry>& entries);

// An entry read as a number (bools as 0/1, numeric text); false when it is not one.
bool numberOf(const Entry& e, double& out);
// An entry read as text.
std::string textOf(const Entry& e);

}  // namespace engine::settings_format
