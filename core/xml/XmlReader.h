#pragma once
// The event-driven XML reader behind every XML loader of the engine. It walks a
// text in memory once (usually a read-only memory-mapped file, so the text is a
// pointer and a length and need not end in a zero), builds no tree and reports
// elements, attributes and element text to callbacks as views into the text.
// It allocates nothing but one buffer for values whose entities were replaced.
//
// Accepted subset: one declaration as the first tag, elements whose names are
// ASCII letters, digits and "_", quoted attribute values, element text, the five
// predefined entities and one- or two-digit character references ("&#65;",
// "&#x41;"), comments. CDATA sections, document type declarations and
// processing instructions after the first tag are skipped. Every scan is bounded
// by the length: nothing past the end of the text is ever read. The strict
// check of the content tools (XmlStrictCheck.h) takes the subset's rules from
// here, so that whatever it accepts this reader reads as XML does.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vx::core {

// The characters of element and attribute names: ASCII letters, digits, "_".
inline constexpr std::array<bool, 256> kXmlNameChars = [] {
    std::array<bool, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[c] = true;
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = true;
    for (int c = '0'; c <= '9'; ++c) t[c] = true;
    t['_'] = true;
    return t;
}();
inline bool IsXmlNameChar(char c) { return kXmlNameChars[static_cast<unsigned char>(c)]; }

// The character reference at p ("&#" or "&#x", one or two digits, ";"), which
// the reader replaces by one byte of that value: its length and the value;
// 0 when there is none (the reader then keeps the "&" as written).
std::size_t ReadXmlCharacterReference(const char* p, const char* end, unsigned& value);

// One record per open element, indexed by depth (the root element has depth 0).
struct XmlElement {
    const char* name = nullptr; // into the text
    std::size_t nameLength = 0;
    // Belong to the callbacks (per-element state such as the group they built);
    // the reader never reads them and zeroes them when an element starts.
    std::uintptr_t user[3] = {0, 0, 0};
    // The element's own text: set after the ">" of its start tag, cleared when
    // a child element or comment starts; null while the element has no text.
    const char* text = nullptr;
    std::size_t textLength = 0;

    std::string_view Name() const { return {name, nameLength}; }
    std::string_view Text() const { return text ? std::string_view(text, textLength) : std::string_view(); }
};

// The element stack has this many records, so at most kXmlMaxOpenElements
// elements are open at once; a deeper document is refused.
inline constexpr int kXmlStackSize = 64;
inline constexpr int kXmlMaxOpenElements = kXmlStackSize - 1;

// Every callback gets the user data, the whole element stack (kXmlStackSize
// records) and the depth of the element concerned, so it can look at the
// element's ancestors too.
using XmlElementCallback = void (*)(void* userData, XmlElement* stack, int depth);
// name and value are views into the text or, when entities were replaced, into
// the reader's buffer, which the next replacement overwrites (or moves): copy
// what you keep. utf8 is true when the declaration names UTF-8; the bytes are
// passed through unchanged either way.
using XmlAttributeCallback = void (*)(void* userData, XmlElement* stack, int depth, std::string_view name,
                                      std::string_view value, bool utf8);
// Called at the closing tag of an element that has text and no child element;
// during the call stack[depth].text/textLength hold the text with its entities
// replaced (zero-terminated when replaced), afterwards the raw span again.
using XmlTextCallback = void (*)(void* userData, XmlElement* stack, int depth, bool utf8);

// Parses `length` bytes at `text`. Any callback may be null. The order is: on
// element start (name known), on attribute (each, in document order), on
// attributes done, then on element end at "/>" or at the closing tag (after on
// text). The closing tag's name is not compared with the open element's.
//
// Returns false, and no callback runs, when the text has no declaration (its
// first tag, up to the first ">", does not contain "xml"); the caller reports
// that in its own words. Returns false with a log line on channel "core" when the
// text is malformed or truncated (an unterminated tag, comment, value or section,
// a closing tag without an open element, more than kXmlMaxOpenElements nested
// elements, elements still open at the end, no element at all); the callbacks
// have then seen what came before. Reentrant: all state lives in the call.
bool ParseXml(const char* text, std::size_t length, void* userData, XmlElementCallback onElementStart,
              XmlAttributeCallback onAttribute, XmlElementCallback onAttributesDone, XmlElementCallback onElementEnd,
              XmlTextCallback onText);

// Names the file that the parses of this thread read while the object lives,
// for the log line about malformed text ("... stopped at line N: ...; the rest
// of the file is skipped"). The loaders of files set it around their parse;
// the name must outlive the object. Scopes nest. A loose file (one an author
// put beside the pack, which no tool checked) is checked strictly first, and
// its first malformed spot is logged with its line, since the reader reads on
// past much of what it does not take.
class CXmlSourceName {
public:
    explicit CXmlSourceName(const char* name, bool loose = false);
    ~CXmlSourceName();
    CXmlSourceName(const CXmlSourceName&) = delete;
    CXmlSourceName& operator=(const CXmlSourceName&) = delete;

private:
    const char* m_Previous;
    bool m_PreviousLoose;
};

} // namespace vx::core
