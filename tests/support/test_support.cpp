/*
 * Temporary folders come from mkdtemp, and files are read through one stream buffer.
 */
#include "support/test_support.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

TempFolder::TempFolder(const std::string& prefix) {
    // mkdtemp writes the name it chose over the six X's; if it fails, path_ stays empty and the
    // destructor removes nothing.
    std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (mkdtemp(pattern.data()) != nullptr) {
        path_ = pattern;
    }
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) {
        fs::remove_all(path_, ignored);
    }
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
