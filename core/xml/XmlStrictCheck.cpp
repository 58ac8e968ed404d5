#include "core/xml/XmlStrictCheck.h"

#include "core/text/Format.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace vx::core {

namespace {

class CStrictChecker {
public:
    CStrictChecker(const char* text, std::size_t length, XmlProblem& problem)
        : m_Text(text), m_End(text + length), m_At(text), m_Problem(problem)
    {}

    bool Document()
    {
        if (Rest().starts_with("\xEF\xBB\xBF")) m_At += 3;
        if (!Rest().starts_with("<?xml") || m_At + 5 >= m_End || !IsSpace(m_At[5]))
            return Fail("the file does not begin with the XML declaration (<?xml version=\"1.0\"?>)");
        if (!Instruction()) return false;
        bool root = false;
        for (;;) {
            SkipSpace();
            if (m_At == m_End) break;
            if (*m_At != '<') return Fail("text outside the root element");
            if (Rest().starts_with("</")) return Fail("an end tag after the root element closed");
            if (Rest().starts_with("<!--")) {
                if (!Comment()) return false;
            } else if (Rest().starts_with("<?")) {
                if (!Instruction()) return false;
            } else if (Rest().starts_with("<!DOCTYPE")) {
                if (root) return Fail("a DOCTYPE after the root element");
                if (!Doctype()) return false;
            } else {
                if (root) return Fail("a second root element");
                if (!Element()) return false;
                root = true;
            }
        }
        return root || Fail("the file holds no element");
    }

private:
    std::string_view Rest() const { return {m_At, static_cast<std::size_t>(m_End - m_At)}; }

    std::uint32_t LineOf(const char* at) const { return 1 + static_cast<std::uint32_t>(std::count(m_Text, at, '\n')); }

#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    bool
    Fail(const char* format, ...)
    {
        std::va_list args;
        va_start(args, format);
        m_Problem.line = LineOf(m_At);
        m_Problem.what = FormatV(format, args);
        va_end(args);
        return false;
    }

    static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
    static bool IsNameStart(unsigned char c) { return std::isalpha(c) || c == '_' || c == ':' || c >= 0x80; }
    static bool IsNameChar(unsigned char c) { return IsNameStart(c) || std::isdigit(c) || c == '-' || c == '.'; }

    void SkipSpace()
    {
        while (m_At < m_End && IsSpace(*m_At)) ++m_At;
    }

    bool Name(std::string_view& name)
    {
        const char* start = m_At;
        if (m_At == m_End || !IsNameStart(static_cast<unsigned char>(*m_At))) return false;
        while (m_At < m_End && IsNameChar(static_cast<unsigned char>(*m_At))) ++m_At;
        name = {start, static_cast<std::size_t>(m_At - start)};
        return true;
    }

    // From "<!--" past "-->"; "--" inside is not allowed.
    bool Comment()
    {
        m_At += 4;
        const std::size_t end = Rest().find("--");
        if (end == std::string_view::npos) return Fail("a comment that never ends (no \"-->\")");
        m_At += end;
        if (!Rest().starts_with("-->")) return Fail("\"--\" inside a comment");
        m_At += 3;
        return true;
    }

    // From "<?" past "?>".
    bool Instruction()
    {
        const std::size_t end = Rest().find("?>");
        if (end == std::string_view::npos) return Fail("a declaration or instruction that never ends (no \"?>\")");
        m_At += end + 2;
        return true;
    }

    bool Doctype()
    {
        const std::size_t end = Rest().find('>');
        const std::size_t subset = Rest().find('[');
        if (end == std::string_view::npos) return Fail("a DOCTYPE that never ends");
        if (subset < end) return Fail("a DOCTYPE with an internal subset, which the game does not read");
        m_At += end + 1;
        return true;
    }

    // "&" at m_At: one of the five entities or a character reference.
    bool Reference()
    {
        static constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
        for (std::string_view e : kEntities) {
            if (Rest().starts_with(e)) {
                m_At += e.size();
                return true;
            }
        }
        const char* p = m_At + 1;
        if (p < m_End && *p == '#') {
            ++p;
            const bool hex = p < m_End && *p == 'x';
            if (hex) ++p;
            const char* digits = p;
            while (p < m_End && (hex ? std::isxdigit(static_cast<unsigned char>(*p)) != 0
                                     : std::isdigit(static_cast<unsigned char>(*p)) != 0))
                ++p;
            if (p > digits && p < m_End && *p == ';') {
                m_At = p + 1;
                return true;
            }
        }
        return Fail("an \"&\" that begins no entity or character reference (write \"&amp;\")");
    }

    bool Attributes(std::string_view element, bool& empty)
    {
        std::vector<std::string_view> seen;
        for (;;) {
            const char* before = m_At;
            SkipSpace();
            if (m_At == m_End) return Fail("the start tag <%.*s> never ends", Int(element), element.data());
            if (*m_At == '>') {
                ++m_At;
                empty = false;
                return true;
            }
            if (Rest().starts_with("/>")) {
                m_At += 2;
                empty = true;
                return true;
            }
            std::string_view name;
            if (!Name(name))
                return Fail("an unexpected '%c' in the start tag <%.*s>", *m_At, Int(element), element.data());
            if (before == m_At - name.size())
                return Fail("no space before the attribute \"%.*s\" of <%.*s>", Int(name), name.data(), Int(element),
                            element.data());
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
                return Fail("the attribute \"%.*s\" of <%.*s> is given twice", Int(name), name.data(), Int(element),
                            element.data());
            seen.push_back(name);
            SkipSpace();
            if (m_At == m_End || *m_At != '=')
                return Fail("the attribute \"%.*s\" of <%.*s> has no value", Int(name), name.data(), Int(element),
                            element.data());
            ++m_At;
            SkipSpace();
            if (m_At == m_End || (*m_At != '"' && *m_At != '\''))
                return Fail("the value of the attribute \"%.*s\" of <%.*s> is not quoted", Int(name), name.data(),
                            Int(element), element.data());
            const char quote = *m_At++;
            while (m_At < m_End && *m_At != quote) {
                if (*m_At == '<')
                    return Fail("a \"<\" inside the value of the attribute \"%.*s\" (write \"&lt;\")", Int(name),
                                name.data());
                if (*m_At == '&') {
                    if (!Reference()) return false;
                    continue;
                }
                ++m_At;
            }
            if (m_At == m_End) return Fail("the value of the attribute \"%.*s\" never ends", Int(name), name.data());
            ++m_At;
        }
    }

    // An element and everything inside it; the stack is explicit, so a deep
    // document cannot exhaust the program's own.
    bool Element()
    {
        std::vector<std::pair<std::string_view, const char*>> open;
        for (;;) {
            if (m_At == m_End) {
                const auto& [name, at] = open.back();
                m_At = at;
                return Fail("the element <%.*s> is never closed", Int(name), name.data());
            }
            if (*m_At == '&') {
                if (!Reference()) return false;
            } else if (*m_At != '<') {
                ++m_At;
            } else if (Rest().starts_with("<!--")) {
                if (!Comment()) return false;
            } else if (Rest().starts_with("<![CDATA[")) {
                const std::size_t end = Rest().find("]]>");
                if (end == std::string_view::npos) return Fail("a CDATA section that never ends");
                m_At += end + 3;
            } else if (Rest().starts_with("<?")) {
                if (!Instruction()) return false;
            } else if (Rest().starts_with("</")) {
                m_At += 2;
                std::string_view name;
                if (!Name(name)) return Fail("an end tag without a name");
                SkipSpace();
                if (m_At == m_End || *m_At != '>')
                    return Fail("the end tag </%.*s> does not end with \">\"", Int(name), name.data());
                if (open.empty()) return Fail("the end tag </%.*s> closes no element", Int(name), name.data());
                if (open.back().first != name)
                    return Fail("the end tag </%.*s> does not match <%.*s> of line %u", Int(name), name.data(),
                                Int(open.back().first), open.back().first.data(), LineOf(open.back().second));
                ++m_At;
                open.pop_back();
                if (open.empty()) return true;
            } else {
                const char* start = m_At++;
                std::string_view name;
                if (!Name(name)) return Fail("a \"<\" that begins no tag (write \"&lt;\")");
                bool empty = false;
                if (!Attributes(name, empty)) return false;
                if (!empty) open.emplace_back(name, start);
                if (open.empty()) return true;
            }
        }
    }

    static int Int(std::string_view s) { return static_cast<int>(s.size()); }

    const char* m_Text;
    const char* m_End;
    const char* m_At;
    XmlProblem& m_Problem;
};

} // namespace

bool CheckXmlStrictly(const char* text, std::size_t length, XmlProblem& problem)
{
    if (!text) length = 0;
    problem = XmlProblem();
    return CStrictChecker(text ? text : "", length, problem).Document();
}

} // namespace vx::core
