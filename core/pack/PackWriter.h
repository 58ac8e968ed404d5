#pragma once
// Builds "game.pack" images: the entries sorted as the lookup requires (byte
// order of the names), every name's hash stored, every file's data 16-byte
// aligned after the table, and the total size filled in.
#include <cstddef>
#include <string>
#include <vector>

namespace vx::core {

struct PackFile {
    std::string name; // relative, "/" as the separator
    std::string data;
};

// The image of these files. False (with a reason in error) for an empty or
// duplicate name, a name of 112 characters or more, or an image over 4 GiB.
bool BuildPack(std::vector<PackFile> files, std::vector<unsigned char>& image, std::string* error = nullptr);

// Every file under folder (UTF-8), named relative to it with "/". A
// "game.pack" directly inside folder is left out. False when a folder or a
// file cannot be read.
bool CollectPackFiles(const std::string& folder, std::vector<PackFile>& files, std::string* error = nullptr);

// CollectPackFiles and BuildPack, the result written atomically to outPath.
// The number of files packed goes to count when given.
bool WritePackFromFolder(const std::string& folder, const std::string& outPath, std::string* error = nullptr,
                         std::size_t* count = nullptr);

} // namespace vx::core
