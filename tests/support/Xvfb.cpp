/*
 * Starts Xvfb, learns its display number from its output and ends it again. m_Display is filled
 * only after a successful start and so also marks whether Stop has anything to do.
 */
#include "tests/support/Xvfb.h"

namespace vx::test {

bool XvfbServer::Start(int width, int height, const std::vector<std::string>& arguments)
{
    Stop();
    const std::string xvfb = platform::FindProgram("Xvfb");
    if (xvfb.empty()) return false;
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // -displayfd writes the display number it chose once it accepts clients.
    std::vector<std::string> argv = {xvfb, "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    if (!m_Server.Start(argv, {}, true)) return false;
    std::string line;
    // Only a line of plain digits is accepted: "99" becomes ":99". The server is ended here
    // directly, as Stop returns early while m_Display is empty.
    if (!m_Server.ReadLine(line, 20000) || line.empty() || line.find_first_not_of("0123456789") != std::string::npos) {
        m_Server.Kill();
        m_Server.Wait(5000);
        return false;
    }
    m_Display = ":" + line;
    return true;
}

void XvfbServer::Stop()
{
    if (m_Display.empty()) return;
    m_Server.Terminate();
    if (!m_Server.Wait(5000)) {
        m_Server.Kill();
        m_Server.Wait(5000);
    }
    m_Display.clear();
}

} // namespace vx::test
