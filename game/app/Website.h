#pragma once
// "website.url" beside the program: the address the game opens when it quits.
#include <cstddef>
#include <string>

namespace game {

inline constexpr const char* kWebsiteFile = "website.url";
// The longest word taken from the file; the rest of a longer one is cut.
inline constexpr std::size_t kMaxWebsiteWord = 259;

// The first word of the file (blanks and line ends delimit it), at most
// maxLength bytes; empty when the file is missing or holds no word.
std::string ReadFirstWord(const char* path, std::size_t maxLength);

// Opens the first word of the file through the platform's opener when it is
// an http or https address. Anything else gets one log line and nothing
// happens; no file, no action.
void OpenWebsiteOfFile(const char* path = kWebsiteFile);

} // namespace game
