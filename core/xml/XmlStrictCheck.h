#pragma once
// A strict check for the content tools. The engine's reader (XmlReader.h) is
// lenient on purpose: it reads what it can of a damaged file. A tool that turns
// XML into binary data must not: an unquoted value, a mismatched end tag or a
// raw "&" would become data the game then misreads. The check accepts only
// well-formed XML of the subset the reader reads as XML does, so whatever it
// accepts the game reads into the tree any XML reader would; it stops at the
// first construct outside that and says where it is and why.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::core {

struct XmlProblem {
    std::uint32_t line = 0; // 1-based
    std::string what;
};

// True when the text is one well-formed XML document of the reader's subset:
// UTF-8 (an optional byte order mark) without control characters, beginning
// with its declaration (version 1.0, encoding UTF-8 when named); names of
// ASCII letters, digits and "_"; the five entities and the character
// references the reader takes (one or two digits, below 128); no tab or line
// end inside an attribute value, no carriage return inside a text; no text
// beside child elements, no comment or instruction inside a text; no CDATA
// section; at most kXmlMaxOpenElements elements open at once. A DOCTYPE
// without an internal subset, comments and processing instructions between
// elements are accepted. Else false with the first problem.
bool CheckXmlStrictly(const char* text, std::size_t length, XmlProblem& problem);

} // namespace vx::core
