#pragma once
// Writing the settings file whole, even with two copies of the game on one file (see the .cpp for
// the lock, temporary and renames). For the store's writer (engine/storage/settings_store.h).

#include <string>

namespace engine::settings_file {

// Replaces the file at `path` with `data` atomically; empty on success, else what went wrong.
std::string writeAtomically(const std::string& path, const std::string& data);

}  // namespace engine::settings_file
