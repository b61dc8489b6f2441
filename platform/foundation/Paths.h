#pragma once
// Where the application keeps its files: the data folder is $VANTELO_HOME, else
// $XDG_DATA_HOME/vantelo, else ~/.local/share/vantelo; the caches folder likewise under the cache
// home ($VANTELO_HOME/caches when VANTELO_HOME is set). Tests point both at a temporary folder.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string_view>
#include <optional>
#include <string>
#include <system_error>

namespace foundation {

std::filesystem::path dataDirectory();
std::filesystem::path cachesDirectory();
// The application's resources (localisation tables, images, configuration):
// $VANTELO_RESOURCES, else the source tree's resources folder.
std::filesystem::path resourcesDirectory();

// Overrides for tests; nullopt restores the environment's choice.
void setDataDirectory(std::optional<std::filesystem::path> dir);

// Whether the program found the data folder unusable (a file in its place, no permission) and
// said so in one line: the settings, the analytics reports and the log that fail to be written
// there then say nothing of their own. Choosing another data folder clears it.
void setDataDirectoryUnusable();
bool isDataDirectoryUnusable();
void setCachesDirectory(std::optional<std::filesystem::path> dir);

// Writes `bytes` to `file` through a temporary file ("<file>.tmp-<pid>") and a rename, so readers
// see the old or the new content, never a torn one, even after a power cut: the temporary file
// reaches the disk before the rename, and the folder's entry after it. Creates the parent folder.
// False on failure, with the reason in `error` where given.
bool writeFileAtomically(const std::filesystem::path& file, const std::string& bytes);
bool writeFileAtomically(const std::filesystem::path& file, const std::string& bytes, std::error_code& error);
// The same, for content handed over piece by piece, so that a large file is never held whole:
// `produce` passes each piece to the writer it is given (which returns false once writing failed)
// and returns false to abandon the file. `keep` is asked just before the rename, with `lock` held
// when one is given: false abandons the file too, so whoever turns it false under that lock knows
// the file was not replaced afterwards.
using FilePieceWriter = std::function<bool(std::string_view piece)>;
bool writeFileAtomically(const std::filesystem::path& file, const std::function<bool(const FilePieceWriter&)>& produce,
                         std::error_code& error, const std::function<bool()>& keep = {}, std::mutex* lock = nullptr);
// Removes the temporary files that writes of `file` killed half-way left beside it; those of a
// process still running (a write in progress) stay. Returns how many were removed.
int removeLeftoverTemporaries(const std::filesystem::path& file);
std::optional<std::string> readFile(const std::filesystem::path& file);
// Appends `text` to a file kept under `cap` bytes: when it would grow past `cap` less `room`, the
// file is renamed to "<file>.1" (replacing the one before) and a new one begun, so the two never
// hold more than twice `cap`. `beforeRenaming` is what belongs with the file so far (the end of
// its last entry): written into it before the rename, else just before `text`. `room` is kept
// free for it. When the rename fails (a folder named "<file>.1" in the way), the file begins
// afresh instead, so the bound holds, and standard error says so once for the file. False when
// the file could not be written.
bool appendBounded(const std::filesystem::path& file, const std::string& text, std::uintmax_t cap,
                   const std::string& beforeRenaming = {}, std::uintmax_t room = 0);

}  // namespace foundation
