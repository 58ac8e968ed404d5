/*
 * Checks a whole XML text against the part of XML that the reader handles, and describes the first
 * problem with its line. A scan for bad bytes runs first, then a descent over declaration,
 * comments, instructions, DOCTYPE and the root element, and whichever problem lies earlier in the
 * text is kept. The parsing methods share one cursor: each starts at its construct, leaves the
 * cursor behind it on success, and on failure records a message at the cursor and returns false.
 * Nested elements are kept on an explicit stack, and each is judged when its end tag arrives,
 * since only then is its content known. Constructs that are valid XML but that the reader would
 * skip or read differently are refused too.
 */
#include "core/xml/XmlStrictCheck.h"

#include "core/text/Format.h"
#include "core/xml/XmlReader.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <string_view>
#include <vector>

namespace vx::core {

namespace {

// These are the four white space characters of XML. The carriage return is among them, although
// the checks below treat it specially inside text and attribute values.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// What XML takes in names beyond the subset; a name using one is read cut short.
bool IsOtherXmlNameChar(unsigned char c) { return c == '-' || c == '.' || c == ':' || c >= 0x80; }

// The first byte that XML does not take as a character: a control character,
// a byte sequence that is not UTF-8, a surrogate, U+FFFE or U+FFFF. Null when
// every byte is fine; what through `what`.
const char* FirstBadByte(const char* p, const char* end, const char*& what)
{
    while (p < end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
                what = "a control character";
                return p;
            }
            ++p;
            continue;
        }
        // C0, C1, stray continuation bytes and everything from F5 up get length 0 and are refused
        // as lead bytes.
        const int length = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
        // Set in advance for the returns below. It stays set after a valid character, so callers
        // may use it only when the result is not null.
        what = "bytes that are not UTF-8";
        if (length == 0 || end - p < length) return p;
        // The shift keeps the payload bits of the lead byte: 5, 4 or 3 bits for lengths 2, 3 and
        // 4. E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        std::uint32_t code = c & (0xFFu >> (length + 1));
        for (int i = 1; i < length; ++i) {
            const auto next = static_cast<unsigned char>(p[i]);
            if ((next & 0xC0) != 0x80) return p;
            code = (code << 6) | (next & 0x3Fu);
        }
        // The smallest code that needs this many bytes, which catches overlong forms: E0 9F BF
        // decodes to 0x7FF, below the 0x800 required for three bytes.
        const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return p;
        if (code == 0xFFFE || code == 0xFFFF) {
            what = "a character that XML does not allow (U+FFFE or U+FFFF)";
            return p;
        }
        p += length;
    }
    return nullptr;
}

// One open element while the check walks its content.
struct OpenElement {
    std::string_view name;
    const char* at;                    // its "<"
    bool child = false;                // holds an element
    const char* text = nullptr;        // the first text that is not white space
    const char* interrupted = nullptr; // the first comment or instruction inside it
    // The first one directly inside the element. Whether it matters is decided when the element
    // closes.
    const char* carriageReturn = nullptr;
};

// Used for one document: the cursor only starts at the beginning in the constructor, and the
// caller's problem must be empty by then.
class CStrictChecker {
public:
    CStrictChecker(const char* text, std::size_t length, XmlProblem& problem)
        : m_Text(text), m_End(text + length), m_At(text), m_Problem(problem)
    {}

    bool Document()
    {
        if (m_At == m_End || std::all_of(m_At, m_End, IsSpace)) return Fail("the file is empty");
        // This has to come before the byte check, which would call the FF and FE marks bytes that
        // are not UTF-8. A zero among the first two bytes reveals UTF-16 without a mark, where "<"
        // is stored as 3C 00 or 00 3C.
        if (Rest().starts_with("\xFF\xFE") || Rest().starts_with("\xFE\xFF") ||
            (Rest().size() >= 2 && (m_At[0] == '\0' || m_At[1] == '\0')))
            return Fail("UTF-16 is not supported: save as UTF-8");
        // A UTF-8 byte order mark is stepped over, so that the declaration is expected right
        // behind it.
        if (Rest().starts_with("\xEF\xBB\xBF")) m_At += 3;
        // Bytes are checked first, structure from the start: the earlier problem is told.
        const char* what = nullptr;
        const char* bad = FirstBadByte(m_At, m_End, what);
        // At the same position the structural message wins. If the structure fails at offset 40
        // and the bad byte is at 90, the first message stays; the other way round, the Fail below
        // overwrites it.
        if (!Structure() && (!bad || m_ProblemAt <= bad)) return false;
        if (!bad) return true;
        m_At = bad;
        return Fail("%s (byte 0x%02X), which XML does not take", what, static_cast<unsigned char>(*bad));
    }

private:
    bool Structure()
    {
        // The white space after "<?xml" is required, so an instruction such as "<?xml-stylesheet"
        // does not pass for the declaration. The end test comes first because it guards the read
        // of m_At[5].
        if (!Rest().starts_with("<?xml") || m_At + 5 >= m_End || !IsSpace(m_At[5]))
            return Fail("the file does not begin with the XML declaration (<?xml version=\"1.0\"?>)");
        if (!Declaration()) return false;
        bool root = false, doctype = false;
        for (;;) {
            SkipSpace();
            if (m_At == m_End) break;
            if (*m_At != '<') return Fail("text outside the root element");
            // The longer prefixes are tested before the shorter "<!", and a plain "<" is left for
            // last, so Element is never entered at an end tag, a comment or an instruction.
            if (Rest().starts_with("</"))
                return Fail(root ? "an end tag after the root element closed" : "an end tag before the root element");
            if (Rest().starts_with("<!--")) {
                if (!Comment()) return false;
            } else if (Rest().starts_with("<?")) {
                if (!Instruction()) return false;
            } else if (Rest().starts_with("<!DOCTYPE")) {
                if (root || doctype) return Fail(root ? "a DOCTYPE after the root element" : "a second DOCTYPE");
                if (!Doctype()) return false;
                doctype = true;
            } else if (Rest().starts_with("<!")) {
                return Fail(Rest().starts_with("<![CDATA[") ? "a CDATA section outside the root element"
                                                            : "a \"<!\" that begins no comment or DOCTYPE");
            } else {
                if (root) return Fail("a second root element");
                if (!Element()) return false;
                root = true;
            }
        }
        // Fail returns false, so this one expression both reports the missing root and gives the
        // result.
        return root || Fail("the file holds no element");
    }

    // Built anew from the cursor on every call, so prefix tests through it are bounded by the end
    // of the text.
    std::string_view Rest() const { return {m_At, static_cast<std::size_t>(m_End - m_At)}; }

    // Counts from the start of the text and not from the cursor. Only line feeds count, so a CRLF
    // pair is one line end.
    std::uint32_t LineOf(const char* at) const { return 1 + static_cast<std::uint32_t>(std::count(m_Text, at, '\n')); }

#if defined(__GNUC__)
    // The hidden object pointer is argument 1 of a member function, so the format is argument 2
    // and the values start at 3.
    __attribute__((format(printf, 2, 3)))
#endif
    bool
    Fail(const char* format, ...)
    {
        std::va_list args;
        va_start(args, format);
        // The problem is placed at the cursor, so callers that want it told elsewhere move the
        // cursor first. A later call replaces an earlier problem.
        m_ProblemAt = m_At;
        m_Problem.line = LineOf(m_At);
        m_Problem.what = FormatV(format, args);
        va_end(args);
        return false;
    }
    // Whether a problem was told already (Name fails with or without telling
    // why); "return !Failed() && Fail(...)" tells one only when none was.
    bool Failed() const { return !m_Problem.what.empty(); }
    // Takes a finished text and prints it through "%s", so a percent sign in it is not read as a
    // format.
    bool FailAt(const char* at, const char* what)
    {
        m_At = at;
        return Fail("%s", what);
    }

    // May move by nothing. Where white space is mandatory, callers compare the cursor before and
    // after.
    void SkipSpace()
    {
        while (m_At < m_End && IsSpace(*m_At)) ++m_At;
    }

    // A name of the subset: a letter or "_", then name characters. A name
    // that goes on with a character only XML takes is refused, since the
    // reader would end it there.
    bool Name(std::string_view& name, const char* what)
    {
        const char* start = m_At;
        if (m_At < m_End && (std::isdigit(static_cast<unsigned char>(*m_At)) != 0 ||
                             IsOtherXmlNameChar(static_cast<unsigned char>(*m_At))))
            return Fail("%s begins with '%c', which no name may begin with (the game reads names of ASCII letters, "
                        "digits and \"_\", not beginning with a digit)",
                        what, *m_At);
        // Fails without a message, because only the caller knows what was expected here. The
        // cursor has not moved.
        if (m_At == m_End || !(IsLetter(static_cast<unsigned char>(*m_At)) || *m_At == '_')) return false;
        while (m_At < m_End && IsXmlNameChar(*m_At)) ++m_At;
        name = {start, static_cast<std::size_t>(m_At - start)};
        // For "my-name" the reader would stop at "my". The loop below runs to the end of the full
        // name so that the message can show both.
        if (m_At < m_End && IsOtherXmlNameChar(static_cast<unsigned char>(*m_At))) {
            const char* after = m_At;
            while (after < m_End && (IsXmlNameChar(*after) || IsOtherXmlNameChar(static_cast<unsigned char>(*after))))
                ++after;
            // Moves back so that the problem is placed at the beginning of the name.
            m_At = start;
            return Fail("%s \"%.*s\" holds a character the game does not read in names (it reads ASCII letters, "
                        "digits and \"_\"), so it would read \"%.*s\"",
                        what, static_cast<int>(after - start), start, Int(name), name.data());
        }
        return true;
    }

    // From "<?xml": version, then optionally encoding (UTF-8 only) and standalone, as XML orders them.
    bool Declaration()
    {
        m_At += 5;
        // Absent (false, nothing read), or read (true; a malformed one fails the check).
        bool malformed = false;
        // Reads one key with its quoted value. An absent key leaves the cursor where it was, so
        // the next key can be tried from the same place.
        const auto pseudo = [&](const char* key, std::string_view& value) {
            const char* before = m_At;
            SkipSpace();
            if (!Rest().starts_with(key) || m_At == before) {
                m_At = before;
                return false;
            }
            m_At += std::strlen(key);
            SkipSpace();
            // Stays 0 when there is no "=" or the text ends after it, which leads into the same
            // error as an unquoted value.
            char quote = 0;
            if (m_At < m_End && *m_At == '=') {
                ++m_At;
                SkipSpace();
                if (m_At < m_End) quote = *m_At;
            }
            if (quote != '"' && quote != '\'') {
                // Fail returns false, so this sets the flag to true. Returning true as well says
                // that the key was present, and callers must test the flag before using the value.
                malformed = !Fail("the XML declaration's %s has no quoted value", key);
                return true;
            }
            const char* start = ++m_At;
            while (m_At < m_End && *m_At != quote && *m_At != '>') ++m_At;
            if (m_At == m_End || *m_At != quote) {
                malformed = !Fail("the XML declaration's %s has no quoted value", key);
                return true;
            }
            value = {start, static_cast<std::size_t>(m_At - start)};
            ++m_At;
            return true;
        };
        std::string_view version, encoding, standalone;
        // The keys are tried once each, in this order. With standalone written before encoding,
        // the encoding counts as absent here and is then left over, so the test for "?>" fails.
        if (!pseudo("version", version)) return Fail("the XML declaration has no version (<?xml version=\"1.0\"?>)");
        if (malformed) return false;
        if (version != "1.0")
            return Fail("the XML declaration names version \"%.*s\"; write 1.0", Int(version), version.data());
        if (pseudo("encoding", encoding)) {
            if (malformed) return false;
            // Compared in lower case, so any capitalisation of the name passes. Leaving the
            // encoding out is accepted too.
            std::string lower(encoding);
            std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return std::tolower(c); });
            if (lower != "utf-8")
                return Fail("the XML declaration names the encoding \"%.*s\": the game reads UTF-8 only, save as UTF-8",
                            Int(encoding), encoding.data());
        }
        if (pseudo("standalone", standalone)) {
            if (malformed) return false;
            if (standalone != "yes" && standalone != "no")
                return Fail("the XML declaration's standalone is neither \"yes\" nor \"no\"");
        }
        SkipSpace();
        if (!Rest().starts_with("?>")) return Fail("the XML declaration does not end with \"?>\" after its values");
        m_At += 2;
        return true;
    }

    // From "<!--" past "-->"; "--" inside is not allowed.
    bool Comment()
    {
        m_At += 4;
        // Finds the first "--", which has to be the start of "-->". "<!-- a -- b -->" therefore
        // fails at the middle dashes, while "<!---->" passes.
        const std::size_t end = Rest().find("--");
        if (end == std::string_view::npos) return Fail("a comment that never ends (no \"-->\")");
        m_At += end;
        if (!Rest().starts_with("-->")) return Fail("\"--\" inside a comment");
        m_At += 3;
        return true;
    }

    // From "<?" past "?>": a target, white space and anything, or nothing.
    bool Instruction()
    {
        // Kept so that every failure is reported where the instruction begins and not where the
        // scan gave up.
        const char* start = m_At;
        m_At += 2;
        const char* target = m_At;
        while (m_At < m_End && (IsXmlNameChar(*m_At) || *m_At == '-' || *m_At == '.' || *m_At == ':')) ++m_At;
        const std::string_view name(target, static_cast<std::size_t>(m_At - target));
        const bool named =
            !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) && name[0] != '-' && name[0] != '.';
        // The target must be followed by white space or directly by "?>", so "<?a?>" passes and
        // "<?a=b?>" does not.
        if (!named || (m_At < m_End && !IsSpace(*m_At) && !Rest().starts_with("?>"))) {
            m_At = start;
            return Fail("a processing instruction without a target name");
        }
        // Matches the target "xml" in any capitalisation, but only as the whole name.
        // "xml-stylesheet" is longer and passes.
        if (name.size() == 3 && std::tolower(name[0]) == 'x' && std::tolower(name[1]) == 'm' &&
            std::tolower(name[2]) == 'l') {
            m_At = start;
            return Fail("a second XML declaration (only the first line may hold one)");
        }
        const std::size_t end = Rest().find("?>");
        if (end == std::string_view::npos) {
            m_At = start;
            return Fail("a processing instruction that never ends (no \"?>\")");
        }
        m_At += end + 2;
        return true;
    }

    // "<!DOCTYPE" name, an optional SYSTEM or PUBLIC identifier, ">".
    bool Doctype()
    {
        m_At += 9;
        const char* before = m_At;
        SkipSpace();
        std::string_view name;
        // Name may already have told a more exact problem, which the Failed test keeps from being
        // overwritten.
        if (m_At == before || !Name(name, "the DOCTYPE's name")) return !Failed() && Fail("a DOCTYPE without a name");
        // Reads white space and one quoted string, and ends behind the closing quote. On failure
        // it returns false without a message and leaves the cursor where it stopped, so the caller
        // must report.
        const auto literal = [&]() {
            const char* space = m_At;
            SkipSpace();
            if (m_At == space || m_At == m_End || (*m_At != '"' && *m_At != '\'')) return false;
            const char quote = *m_At++;
            // The reader ends a DOCTYPE at the first ">" outside brackets, quotes or not.
            while (m_At < m_End && *m_At != quote && *m_At != '[' && *m_At != ']' && *m_At != '>') ++m_At;
            if (m_At == m_End || *m_At != quote) return false;
            ++m_At;
            return true;
        };
        const char* afterName = m_At;
        SkipSpace();
        if (m_At > afterName && Rest().starts_with("SYSTEM")) {
            m_At += 6;
            if (!literal())
                return Fail("a DOCTYPE whose SYSTEM identifier is not quoted, or holds \"[\", \"]\" or \">\"");
        } else if (m_At > afterName && Rest().starts_with("PUBLIC")) {
            m_At += 6;
            const char* id = m_At;
            if (!literal()) return Fail("a DOCTYPE whose PUBLIC identifier is not quoted");
            // A public identifier takes letters, digits, white space and a few marks only.
            for (const char* p = id; p < m_At; ++p) {
                const auto c = static_cast<unsigned char>(*p);
                if (!(IsLetter(c) || std::isdigit(c) || IsSpace(*p) || std::strchr("-'()+,./:=?;!*#@$_%\"", c)))
                    return FailAt(p, "a DOCTYPE whose PUBLIC identifier holds a character it may not");
            }
            // PUBLIC takes two strings, the public identifier and then a system identifier,
            // whereas SYSTEM takes one.
            if (!literal()) return Fail("a DOCTYPE whose PUBLIC identifier has no quoted system identifier after it");
        }
        SkipSpace();
        if (m_At < m_End && *m_At == '[')
            return Fail("a DOCTYPE with an internal subset, which the game does not read");
        if (m_At == m_End || *m_At != '>') return Fail("a DOCTYPE that does not end with \">\"");
        ++m_At;
        return true;
    }

    // "&" at m_At: one of the five entities or a character reference the
    // reader turns into the character XML reads: one byte of one or two
    // digits, a character XML allows below 128.
    bool Reference()
    {
        static constexpr std::string_view kEntities[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
        for (std::string_view e : kEntities) {
            if (Rest().starts_with(e)) {
                m_At += e.size();
                return true;
            }
        }
        unsigned value = 0;
        if (const std::size_t length = ReadXmlCharacterReference(m_At, m_End, value)) {
            // From 0x80 up, the single byte the reader writes would not be a UTF-8 character, so
            // "&#x85;" falls through to the message below. "&#x41;" is 65 and passes.
            if (value == '\t' || value == '\n' || value == '\r' || (value >= 0x20 && value < 0x80)) {
                m_At += length;
                return true;
            }
            if (value < 0x20)
                return Fail("the character reference \"%.*s\" names a control character, which XML does not allow",
                            static_cast<int>(length), m_At);
        }
        if (Rest().starts_with("&#")) {
            // Measures how much of the reference to quote, at most 12 characters and a ";". For
            // "&#8364;" it counts to 6, then takes the ";" and quotes all 7.
            std::size_t length = 2;
            while (length < Rest().size() && length < 12 && std::isalnum(static_cast<unsigned char>(m_At[length])))
                ++length;
            if (length < Rest().size() && m_At[length] == ';') ++length;
            return Fail("the character reference \"%.*s\" is not one the game reads: it reads \"&#\" or \"&#x\", one "
                        "or two digits of a character below 128 and \";\"; write other characters as they are, in "
                        "UTF-8",
                        static_cast<int>(length), m_At);
        }
        return Fail("an \"&\" that begins no entity or character reference (write \"&amp;\")");
    }

    // Starts behind the element name and ends behind ">" or "/>". The flag tells which of the two
    // it was, and is set only on success.
    bool Attributes(std::string_view element, bool& empty)
    {
        std::vector<std::string_view> seen;
        for (;;) {
            // Remembers the end of the previous item so that a missing space can be noticed
            // further down.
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
            // The cursor is not at the end here, since that was tested above, so the message can
            // print the character it stands on.
            if (!Name(name, "an attribute name"))
                return !Failed() &&
                       Fail("an unexpected '%c' in the start tag <%.*s>", *m_At, Int(element), element.data());
            // The cursor less the name's length is where the name began. If that equals the
            // remembered position, no space was skipped, as in a="1"b="2".
            if (before == m_At - name.size())
                return Fail("no space before the attribute \"%.*s\" of <%.*s>", Int(name), name.data(), Int(element),
                            element.data());
            // The reader reports each attribute as it comes and does not look for repeats, so a
            // duplicate would reach the callbacks twice.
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
                // The last argument prints the character's code, so the message suggests "&#9;"
                // for a tab, "&#10;" for a line feed and "&#13;" for a carriage return.
                if (*m_At == '\t' || *m_At == '\n' || *m_At == '\r')
                    return Fail("a %s inside the value of the attribute \"%.*s\", which XML reads as a space and the "
                                "game keeps (write a space, or \"&#%d;\" to keep it)",
                                *m_At == '\t' ? "tab" : "line end", Int(name), name.data(), *m_At);
                if (*m_At == '&') {
                    if (!Reference()) return false;
                    // Reference has already moved behind the ";", so stepping on here would skip a
                    // character.
                    continue;
                }
                ++m_At;
            }
            if (m_At == m_End) return Fail("the value of the attribute \"%.*s\" never ends", Int(name), name.data());
            ++m_At;
        }
    }

    // The text the reader gives an element is that between its tags when it
    // holds no element, comment or instruction; XML reads its text whole.
    bool Close(const OpenElement& e)
    {
        // The recorded text is the first that is not white space, so indentation between child
        // elements passes.
        if (e.child && e.text)
            return FailAt(e.text, Format("text beside the elements inside <%.*s>, which the game does not read",
                                         Int(e.name), e.name.data())
                                      .c_str());
        // The reader drops the text of an element as soon as a comment or instruction starts in
        // it. With nothing but white space around the comment there is nothing to lose, and the
        // element passes.
        if (!e.child && e.text && e.interrupted)
            return FailAt(e.interrupted, Format("a comment or instruction inside the text of <%.*s>: the game then "
                                                "reads no text for it",
                                                Int(e.name), e.name.data())
                                             .c_str());
        // The text is not required here: even "<a>" and "</a>" on separate CRLF lines fail,
        // because the reader would hand out that white space. With a child or comment inside it
        // hands out no text, so CRLF does no harm.
        if (!e.child && !e.interrupted && e.carriageReturn)
            return FailAt(e.carriageReturn, Format("a carriage return in the text of <%.*s>, which XML reads as a line "
                                                   "end and the game keeps: save with LF line ends",
                                                   Int(e.name), e.name.data())
                                                .c_str());
        return true;
    }

    // An element and everything inside it, from its "<"; the stack is
    // explicit, so a deep document cannot exhaust the program's own.
    bool Element()
    {
        std::vector<OpenElement> open;
        for (;;) {
            // The stack is not empty here. The first pass starts on a "<", and the loop returns as
            // soon as the last element closes.
            if (m_At == m_End) {
                const OpenElement& e = open.back();
                m_At = e.at;
                return Fail("the element <%.*s> is never closed", Int(e.name), e.name.data());
            }
            // Null only on the first pass, when the cursor is on the root's start tag and the
            // branches that use the pointer unchecked are not taken. It points into the vector and
            // is invalid after a push or pop.
            OpenElement* inside = open.empty() ? nullptr : &open.back();
            if (*m_At != '<') {
                if (*m_At == '\r' && !inside->carriageReturn) inside->carriageReturn = m_At;
                // An "&" counts as text as well, whichever character it stands for, so a reference
                // to a space is not treated as indentation.
                if (!IsSpace(*m_At) && !inside->text) inside->text = m_At;
                if (*m_At == '&') {
                    if (!Reference()) return false;
                } else if (Rest().starts_with("]]>")) {
                    return Fail("\"]]>\" in a text (write \"]]&gt;\")");
                } else {
                    ++m_At;
                }
            } else if (Rest().starts_with("<!--")) {
                // Only the first one is kept, since it is the place reported by Close.
                if (!inside->interrupted) inside->interrupted = m_At;
                if (!Comment()) return false;
            } else if (Rest().starts_with("<![CDATA[")) {
                // The reader passes over such a section without an error, so its content would be
                // lost silently.
                return Fail("a CDATA section, which the game skips (write its text with entities)");
            } else if (Rest().starts_with("<!")) {
                return Fail("a \"<!\" inside an element that begins no comment");
            } else if (Rest().starts_with("<?")) {
                if (!inside->interrupted) inside->interrupted = m_At;
                if (!Instruction()) return false;
            } else if (Rest().starts_with("</")) {
                m_At += 2;
                std::string_view name;
                if (!Name(name, "an end tag's name")) return !Failed() && Fail("an end tag without a name");
                SkipSpace();
                if (m_At == m_End || *m_At != '>')
                    return Fail("the end tag </%.*s> does not end with \">\"", Int(name), name.data());
                // The reader does not compare these names and would close whichever element is
                // innermost.
                if (inside->name != name)
                    return Fail("the end tag </%.*s> does not match <%.*s> of line %u", Int(name), name.data(),
                                Int(inside->name), inside->name.data(), LineOf(inside->at));
                ++m_At;
                // Has to run before the pop, because it reads the record that the pop removes.
                if (!Close(*inside)) return false;
                open.pop_back();
                if (open.empty()) return true;
            } else {
                // Keeps the position of the "<", both for the record and for the nesting message,
                // and moves on to the name.
                const char* start = m_At++;
                std::string_view name;
                if (!Name(name, "an element name"))
                    return !Failed() && Fail("a \"<\" that begins no tag (write \"&lt;\")");
                bool empty = false;
                if (!Attributes(name, empty)) return false;
                // Must come before the push below, which may move the records and leave this
                // pointer dangling. An empty element counts as a child too.
                if (inside) inside->child = true;
                if (!empty) {
                    // With 63 elements open, another that stays open is refused, while an empty
                    // one still passes. This is the same limit the reader applies.
                    if (open.size() >= static_cast<std::size_t>(kXmlMaxOpenElements)) {
                        m_At = start;
                        return Fail("more than %d elements inside one another, more than the game reads",
                                    kXmlMaxOpenElements);
                    }
                    open.push_back({name, start});
                }
                // Reached with nothing open only when the root itself is an empty element such as
                // "<a/>".
                if (open.empty()) return true;
            }
        }
    }

    // The precision of "%.*s" is read as an int, so a size must be converted before it is passed
    // to Fail.
    static int Int(std::string_view s) { return static_cast<int>(s.size()); }

    // The true start of the text, including a byte order mark, kept for counting lines.
    const char* m_Text;
    const char* m_End;
    const char* m_At;
    // Where the latest problem was told. Document compares it with the first bad byte to decide
    // which message stays.
    const char* m_ProblemAt = nullptr;
    // Belongs to the caller. Its text doubles as the mark that a problem was told.
    XmlProblem& m_Problem;
};

} // namespace

bool CheckXmlStrictly(const char* text, std::size_t length, XmlProblem& problem)
{
    // A null text is treated as an empty one and reported as an empty file, whatever length was
    // passed.
    if (!text) length = 0;
    // Failed relies on the text being empty at the start, so a problem left from an earlier check
    // would suppress messages.
    problem = XmlProblem();
    return CStrictChecker(text ? text : "", length, problem).Document();
}

} // namespace vx::core
