/*
 * Takes the first word of a small text file and asks the platform to open it as a web address. The
 * outcome goes only to the log, so a caller never learns of a failure.
 */
#include "game/app/Website.h"

#include "core/files/Files.h"
#include "core/log/Log.h"
#include "platform/OpenUrl.h"

#include <cstdio>

namespace game {

namespace {

constexpr const char* kChannel = "game";

// Takes an int, so it accepts what fgetc returns, and gives the same answer in every locale.
bool IsBlank(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

std::string ReadFirstWord(const char* path, std::size_t maxLength)
{
    std::string word;
    std::FILE* file = vx::core::OpenFileA(path, "rt");
    if (!file) return word;
    // An int, so that EOF stays distinct from a byte of value 255.
    int c = std::fgetc(file);
    while (c != EOF && IsBlank(c)) c = std::fgetc(file);
    // The length is tested before each byte is added: with a limit of 3, "abcdef" gives "abc".
    while (c != EOF && !IsBlank(c) && word.size() < maxLength) {
        word.push_back(static_cast<char>(c));
        c = std::fgetc(file);
    }
    std::fclose(file);
    return word;
}

void OpenWebsiteOfFile(const char* path)
{
    const std::string address = ReadFirstWord(path, kMaxWebsiteWord);
    // A missing file and a blank one look alike here, and neither is logged.
    if (address.empty()) return;
    vx::core::CLog& log = vx::core::CLog::Instance();
    switch (vx::platform::OpenWebAddress(address)) {
    case vx::platform::UrlOpenResult::Opened:
        log.Write(kChannel, vx::core::CLog::Info, "website: opened %s", address.c_str());
        break;
    case vx::platform::UrlOpenResult::Headless:
        log.Write(kChannel, vx::core::CLog::Info, "website: %s (headless: not opened)", address.c_str());
        break;
    case vx::platform::UrlOpenResult::Refused:
        log.Write(kChannel, vx::core::CLog::Warning,
                  "website: \"%s\" of %s is not an http or https address, not opened", address.c_str(), path);
        break;
    case vx::platform::UrlOpenResult::Failed:
        log.Write(kChannel, vx::core::CLog::Warning, "website: xdg-open could not be started for %s", address.c_str());
        break;
    }
}

} // namespace game
