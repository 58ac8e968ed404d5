#pragma once
// A strict well-formedness check for the content tools. The engine's reader
// (XmlReader.h) is lenient on purpose: it reads what it can of a damaged file.
// A tool that turns XML into binary data must not: an unquoted value, a
// mismatched end tag or a raw "&" would become data the game then misreads.
// The check stops at the first malformed construct and says where it is.
#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::core {

struct XmlProblem {
    std::uint32_t line = 0; // 1-based
    std::string what;
};

// True when the text is one well-formed XML document that begins with its
// declaration ("<?xml ...?>", after an optional UTF-8 byte order mark); else
// false with the first problem. DOCTYPE declarations without an internal
// subset, comments, processing instructions and CDATA sections are accepted.
bool CheckXmlStrictly(const char* text, std::size_t length, XmlProblem& problem);

} // namespace vx::core
