// What the test folders share: temporary folders and reading a file whole.
#pragma once

#include <filesystem>
#include <string>

// A fresh folder under the system's temporary folder, removed with all it holds when it goes.
class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "chip8-test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The file's bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
