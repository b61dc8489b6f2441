#pragma once
// What the fuzz targets share: a private scratch folder, which is also the data folder so that
// nothing a reader logs or saves lands in the user's, and a way to hand the input to readers
// that take a file, as the program hands them one.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace fuzz {

inline const std::filesystem::path& scratchDirectory() {
    // Never destroyed: the exit handler below still needs it after static destructors ran.
    static const std::filesystem::path* directory = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "vantelo-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            std::perror("fuzz: cannot make a scratch folder");
            std::abort();
        }
        ::setenv("VANTELO_HOME", pattern.c_str(), 1);
        auto* path = new std::filesystem::path(pattern);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(scratchDirectory(), error);
        });
        return path;
    }();
    return *directory;
}

inline void writeFile(const std::filesystem::path& file, const std::uint8_t* data, std::size_t size) {
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out.flush()) {
        std::perror(("fuzz: cannot write " + file.string()).c_str());
        std::abort();
    }
}

}  // namespace fuzz
