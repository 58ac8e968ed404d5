/*
 * Walks an XML text once from front to back and reports what it finds through callbacks. A single
 * cursor jumps from one "<" to the next, and the character after it decides whether a closing tag,
 * a skipped section or a start tag follows. Open elements live in a fixed array indexed by depth,
 * and text and attribute values are handed out as spans of the input unless they hold an "&", in
 * which case they are rewritten into one buffer per parse. Malformed input ends the walk through a
 * common helper that logs the line. The name in that log line comes from thread-local state, which
 * a scope object sets and restores.
 */
#include "core/xml/XmlReader.h"

#include "core/log/Log.h"
#include "core/xml/XmlStrictCheck.h"

#include <algorithm>

#include <array>
#include <cstring>
#include <vector>

namespace vx::core {
namespace {

inline bool IsNameChar(char c) { return IsXmlNameChar(c); }

// Length of a UTF-8 character from its first byte.
constexpr std::array<std::uint8_t, 256> MakeUtf8Steps()
{
    std::array<std::uint8_t, 256> t{};
    // The bounds are the lead bytes C2 to DF, E0 to EF and F0 to F4. ASCII, stray continuation
    // bytes and invalid leads step by one, so the walk moves on whatever the byte is.
    for (int c = 0; c < 256; ++c)
        t[c] = (c >= 194 && c <= 223) ? 2 : (c >= 224 && c <= 239) ? 3 : (c >= 240 && c <= 244) ? 4 : 1;
    return t;
}
constexpr std::array<std::uint8_t, 256> kUtf8Step = MakeUtf8Steps();

// The name holds the whole reference with "&" and ";", so its length is also the distance to
// advance in the input.
struct Entity {
    const char* name;
    std::size_t length;
    char value;
};
constexpr Entity kEntities[] = {
    {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&amp;", 5, '&'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};

// The end must not lie before p, because the difference is cast to an unsigned size. An empty
// range gives null.
inline const char* Find(const char* p, const char* end, char c)
{
    return static_cast<const char*>(std::memchr(p, c, static_cast<std::size_t>(end - p)));
}

// First occurrence of the zero-terminated `what` in [p, end), or null.
const char* FindSeq(const char* p, const char* end, const char* what)
{
    const std::size_t n = std::strlen(what);
    while (static_cast<std::size_t>(end - p) >= n) {
        // The first character is looked for only where the whole sequence still fits, so memcmp
        // stays inside the range. With "-->" in 10 bytes, only the first 8 are searched.
        p = Find(p, end - (n - 1), what[0]);
        if (!p) return nullptr;
        if (std::memcmp(p, what, n) == 0) return p;
        ++p;
    }
    return nullptr;
}

inline bool StartsWith(const char* p, const char* end, const char* what)
{
    const std::size_t n = std::strlen(what);
    return static_cast<std::size_t>(end - p) >= n && std::memcmp(p, what, n) == 0;
}

// Gives -1 for a character that is no digit in the chosen base, which ends the digit loop of the
// reference reader.
int DigitValue(char c, bool hex)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (hex && c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (hex && c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// Copies [p, end) into `buffer` with entities replaced; returns the length.
// Output never exceeds input: every reference is longer than its character.
std::size_t ReplaceEntities(const char* p, const char* end, bool utf8, bool terminate, std::vector<char>& buffer)
{
    // The buffer only grows, so its size says nothing about the current text and callers must use
    // the returned length. A resize can move the data, which invalidates views from an earlier
    // replacement.
    const std::size_t need = static_cast<std::size_t>(end - p) + (terminate ? 1 : 0);
    if (buffer.size() < need) buffer.resize(need);
    char* out = buffer.data();
    while (p < end) {
        const char c = *p;
        if (c == '&') {
            bool replaced = false;
            for (const Entity& e : kEntities) {
                if (StartsWith(p, end, e.name)) {
                    *out++ = e.value;
                    p += e.length;
                    replaced = true;
                    break;
                }
            }
            if (replaced) continue;
            unsigned value = 0;
            // Two digits reach at most 99 in decimal or 255 in hexadecimal, so the value fits the
            // single byte written for it.
            if (const std::size_t length = ReadXmlCharacterReference(p, end, value)) {
                *out++ = static_cast<char>(value);
                p += length;
                continue;
            }
            // Not a reference we know: the "&" stays as written.
            *out++ = '&';
            ++p;
        } else if (utf8 && static_cast<unsigned char>(c) >= 0x80) {
            // A multi-byte character is copied whole. One cut off by the end of the range is
            // shortened to the bytes that are there, so the copy reads nothing past it.
            std::size_t step = kUtf8Step[static_cast<unsigned char>(c)];
            if (step > static_cast<std::size_t>(end - p)) step = static_cast<std::size_t>(end - p);
            std::memcpy(out, p, step);
            out += step;
            p += step;
        } else {
            *out++ = c;
            ++p;
        }
    }
    const std::size_t n = static_cast<std::size_t>(out - buffer.data());
    if (terminate) *out = '\0';
    return n;
}

} // namespace

std::size_t ReadXmlCharacterReference(const char* p, const char* end, unsigned& value)
{
    // "&#" or "&#x", one or two digits, ";" -> one byte of that value.
    if (end - p < 4 || p[0] != '&' || p[1] != '#') return 0;
    const char* q = p + 2;
    const bool hex = (*q == 'x');
    if (hex) ++q;
    // The value is written before the reference is known to be complete, so it means something
    // only when the returned length is not zero. "&#x41;" gives 65 and length 6.
    value = 0;
    int digits = 0;
    while (q < end && digits < 2) {
        const int d = DigitValue(*q, hex);
        if (d < 0) break;
        value = value * (hex ? 16u : 10u) + static_cast<unsigned>(d);
        ++digits;
        ++q;
    }
    // "&#x;" fails for want of a digit, and "&#123;" fails because the character after two digits
    // is "3" and not ";".
    if (digits == 0 || q == end || *q != ';') return 0;
    return static_cast<std::size_t>(q + 1 - p);
}

namespace {

// Set for the lifetime of a CXmlSourceName on this thread, and read by Stop and ParseXml.
thread_local const char* t_SourceName = nullptr;
thread_local bool t_SourceLoose = false;

bool Stop(const char* text, const char* at, const char* reason)
{
    // Lines are counted only when a parse fails, so the normal walk does not track them.
    const std::size_t line = 1 + static_cast<std::size_t>(std::count(text, at, '\n'));
    if (t_SourceName)
        CLog::Instance().Write("core", CLog::Error,
                               "XML parse of \"%s\" stopped at line %zu: %s; the rest of the file is skipped",
                               t_SourceName, line, reason);
    else
        CLog::Instance().Write("core", CLog::Error,
                               "XML parse stopped at line %zu: %s; the rest of the text is skipped", line, reason);
    // The constant result lets the parser log and leave in one return statement.
    return false;
}

} // namespace

// The members take the old values before the body overwrites them, which is what makes nesting
// work. Scopes must end on the thread that opened them, in reverse order.
CXmlSourceName::CXmlSourceName(const char* name, bool loose) : m_Previous(t_SourceName), m_PreviousLoose(t_SourceLoose)
{
    t_SourceName = name;
    t_SourceLoose = loose;
}

CXmlSourceName::~CXmlSourceName()
{
    t_SourceName = m_Previous;
    t_SourceLoose = m_PreviousLoose;
}

bool ParseXml(const char* text, std::size_t length, void* userData, XmlElementCallback onElementStart,
              XmlAttributeCallback onAttribute, XmlElementCallback onAttributesDone, XmlElementCallback onElementEnd,
              XmlTextCallback onText)
{
    if (!text || length == 0) return false;
    const char* const end = text + length;
    // The strict check only adds a warning, and the parse goes on whatever it finds. It needs a
    // name as well, because the message prints it.
    if (t_SourceLoose && t_SourceName) {
        XmlProblem problem;
        if (!CheckXmlStrictly(text, length, problem))
            CLog::Instance().Write("core", CLog::Warning,
                                   "\"%s\" line %u: %s; the game reads on past it and may misread or skip what is "
                                   "there",
                                   t_SourceName, problem.line, problem.what.c_str());
    }

    // The first tag is the declaration: it must mention "xml"; it tells UTF-8.
    const char* declEnd = Find(text, end, '>');
    if (!declEnd) return false;
    ++declEnd;
    if (!FindSeq(text, declEnd, "xml")) return false;
    // Only these two spellings are recognised. The flag steers how ReplaceEntities steps through
    // bytes and is passed on to the callbacks.
    const bool utf8 = FindSeq(text, declEnd, "utf-8") || FindSeq(text, declEnd, "UTF-8");

    // The records stay in place for the whole call, so references into the stack remain valid
    // while elements open and close.
    XmlElement stack[kXmlStackSize];
    std::vector<char> buffer;
    int depth = 0;
    bool sawElement = false;
    const char* p = declEnd;

    for (;;) {
        const char* lt = Find(p, end, '<');
        // What follows the last tag is not examined. The checks after the loop decide whether the
        // document was complete.
        if (!lt) break;
        p = lt + 1;
        if (p == end) return Stop(text, lt, "unterminated tag");

        if (*p == '/') {
            // Closing tag. Find its end first, so a truncated one reports nothing.
            const char* gt = Find(p, end, '>');
            if (!gt) return Stop(text, lt, "unterminated closing tag");
            if (depth == 0) return Stop(text, lt, "closing tag without an open element");
            // Lowering depth first makes it the index of the element being closed, which is the
            // depth its callbacks receive.
            --depth;
            XmlElement& e = stack[depth];
            // The search above found a ">" after the slash, so p[1] lies inside the text. "</>"
            // closes the element without a text event.
            if (p[1] != '>') {
                e.textLength = e.text ? static_cast<std::size_t>(lt - e.text) : 0;
                if (onText && e.text) {
                    const char* raw = e.text;
                    const std::size_t rawLength = e.textLength;
                    // Without an "&" the callback gets the span of the input itself, with no copy.
                    // An element written as "<a></a>" still gets the call, with length 0.
                    if (std::memchr(raw, '&', rawLength)) {
                        e.textLength = ReplaceEntities(raw, raw + rawLength, utf8, true, buffer);
                        e.text = buffer.data();
                    }
                    onText(userData, stack, depth, utf8);
                    // Put back before the end callback, which therefore sees the raw span and not
                    // the shared buffer.
                    e.text = raw;
                    e.textLength = rawLength;
                }
            }
            if (onElementEnd) onElementEnd(userData, stack, depth);
            p = gt + 1;
            continue;
        }

        // Anything else inside an element means it has no text of its own.
        if (depth > 0) stack[depth - 1].text = nullptr;

        if (*p == '!') {
            if (StartsWith(p, end, "!--")) {
                // The search starts behind the opening "--", so "<!-->" does not count as a closed
                // comment.
                const char* close = FindSeq(p + 3, end, "-->");
                if (!close) return Stop(text, lt, "unterminated comment");
                p = close + 3;
            } else if (StartsWith(p, end, "![CDATA[")) {
                const char* close = FindSeq(p + 8, end, "]]>");
                if (!close) return Stop(text, lt, "unterminated CDATA section");
                p = close + 3;
            } else {
                // A document type declaration; its internal subset may hold ">".
                int brackets = 0;
                const char* q = p;
                for (; q < end; ++q) {
                    if (*q == '[')
                        ++brackets;
                    else if (*q == ']') {
                        // A stray "]" is ignored. In "<!DOCTYPE a [<!ELEMENT a ANY>]>" the inner
                        // ">" is met at count 1 and passed over, and the last one ends the
                        // declaration.
                        if (brackets > 0) --brackets;
                    } else if (*q == '>' && brackets == 0)
                        break;
                }
                if (q == end) return Stop(text, lt, "unterminated declaration");
                p = q + 1;
            }
            continue;
        }
        if (*p == '?') {
            // Starting behind the "?" keeps "<?>" from closing itself with its own opening mark.
            const char* close = FindSeq(p + 1, end, "?>");
            if (!close) return Stop(text, lt, "unterminated processing instruction");
            p = close + 2;
            continue;
        }

        // Start tag: the name is the first run of name characters.
        while (p < end && !IsNameChar(*p) && *p != '>' && *p != '/' && *p != '<') ++p;
        const char* name = p;
        while (p < end && IsNameChar(*p)) ++p;
        if (p == end) return Stop(text, lt, "unterminated tag");
        // Reached by "<>", for example, where the scan stops at once on ">".
        if (p == name) return Stop(text, lt, "element without a name");

        XmlElement& e = stack[depth];
        // The record may still hold the state of an earlier element at the same depth, including
        // the callbacks' user values.
        e = XmlElement{};
        e.name = name;
        e.nameLength = static_cast<std::size_t>(p - name);
        sawElement = true;
        if (onElementStart) onElementStart(userData, stack, depth);

        // Attributes: name, anything up to a quote (the "=" is not checked),
        // the value up to the same quote.
        for (;;) {
            while (p < end && !IsNameChar(*p) && *p != '/' && *p != '>') {
                if (*p == '<') return Stop(text, p, "\"<\" inside a tag");
                ++p;
            }
            if (p == end) return Stop(text, lt, "unterminated tag");
            if (*p == '/' || *p == '>') break;

            const char* attrName = p;
            while (p < end && IsNameChar(*p)) ++p;
            const std::string_view nameView(attrName, static_cast<std::size_t>(p - attrName));
            while (p < end && *p != '"' && *p != '\'') {
                if (*p == '>' || *p == '<') return Stop(text, attrName, "attribute without a quoted value");
                ++p;
            }
            if (p == end) return Stop(text, lt, "unterminated tag");
            const char quote = *p++;
            // Only the matching quote ends a value, so the other quote, "<", ">" and line ends can
            // stand inside it.
            const char* valueEnd = Find(p, end, quote);
            if (!valueEnd) return Stop(text, p - 1, "unterminated attribute value");
            std::string_view value(p, static_cast<std::size_t>(valueEnd - p));
            if (onAttribute) {
                if (!value.empty() && std::memchr(value.data(), '&', value.size())) {
                    // Replace first: it may grow (move) the buffer.
                    const std::size_t n = ReplaceEntities(p, valueEnd, utf8, false, buffer);
                    value = std::string_view(buffer.data(), n);
                }
                onAttribute(userData, stack, depth, nameView, value, utf8);
            }
            p = valueEnd + 1;
        }

        if (onAttributesDone) onAttributesDone(userData, stack, depth);

        if (*p == '/') {
            if (p + 1 == end || p[1] != '>') return Stop(text, p, "\"/\" not followed by \">\" in a tag");
            // An empty element ends at its own depth without being pushed, and gets no text event.
            if (onElementEnd) onElementEnd(userData, stack, depth);
            p += 2;
            continue;
        }
        // ">" opens the element.
        if (depth + 1 >= kXmlStackSize) return Stop(text, lt, "more than 63 nested elements");
        // The text starts right behind the ">". Its length is known only at the closing tag, so it
        // stays 0 until then.
        e.text = p + 1;
        e.textLength = 0;
        ++depth;
        stack[depth].text = nullptr;
        ++p;
    }

    // Both failures here come after the callbacks have run, so a caller may already hold results
    // from an incomplete document.
    if (depth > 0) return Stop(text, end, "unclosed element at the end of the text");
    if (!sawElement) return Stop(text, end, "no element after the declaration");
    return true;
}

} // namespace vx::core
