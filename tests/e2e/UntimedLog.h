#pragma once
// A run's log as two runs of one recording should agree on it: without the
// wall-clock time at the start of each line or the durations measured on
// the way, and with the run's own folder named "HOME".
#include <string>
#include <vector>

namespace vx::test {

inline std::vector<std::string> UntimedLog(std::string log, const std::string& folder)
{
    for (std::size_t at = log.find(folder); at != std::string::npos; at = log.find(folder, at))
        log.replace(at, folder.size(), "HOME");
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < log.size()) {
        std::size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        std::string line = log.substr(at, end - at);
        const std::size_t time = line.find("]["); // "[00:00:01:234][channel]..."
        if (time != std::string::npos) line.erase(0, time + 1);
        // Measured durations ("created in 4ms") are the machine's, not the run's.
        for (std::size_t in = line.find("in "); in != std::string::npos; in = line.find("in ", in + 1)) {
            std::size_t digits = in + 3;
            while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') ++digits;
            if (digits > in + 3 && line.compare(digits, 2, "ms") == 0) line.replace(in + 3, digits - in - 3, "N");
        }
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

} // namespace vx::test
