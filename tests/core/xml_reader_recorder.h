/*
 * Turns a parse into strings such as "attr a@0 k=v", where the number after @ is the depth, so
 * tests can compare whole runs as lists. Parse passes the recorder itself as the user pointer, and
 * the static callbacks get it back through Of.
 */
#pragma once
// Records every XML reader callback as one line, and parses from a heap copy of
// exactly the text's size (no terminator), so AddressSanitizer sees any read
// past the end.
#include "core/xml/XmlReader.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx::test {

struct XmlRecorder {
    std::vector<std::string> events;
    // Stays at -1 until an element starts; top-level elements have depth 0.
    int maxDepth = -1;

    static XmlRecorder& Of(void* user) { return *static_cast<XmlRecorder*>(user); }
    static std::string At(const core::XmlElement* stack, int depth)
    {
        return std::string(stack[depth].Name()) + "@" + std::to_string(depth);
    }
    static void Start(void* u, core::XmlElement* s, int d)
    {
        auto& r = Of(u);
        if (d > r.maxDepth) r.maxDepth = d;
        r.events.push_back("start " + At(s, d));
    }
    static void Attribute(void* u, core::XmlElement* s, int d, std::string_view name, std::string_view value, bool utf8)
    {
        Of(u).events.push_back("attr " + At(s, d) + " " + std::string(name) + "=" + std::string(value) +
                               (utf8 ? " utf8" : ""));
    }
    static void Done(void* u, core::XmlElement* s, int d) { Of(u).events.push_back("done " + At(s, d)); }
    static void End(void* u, core::XmlElement* s, int d) { Of(u).events.push_back("end " + At(s, d)); }
    static void Text(void* u, core::XmlElement* s, int d, bool utf8)
    {
        // The text has to be copied during the callback, because the record returns to its raw
        // span afterwards.
        Of(u).events.push_back("text " + At(s, d) + " [" + std::string(s[d].Text()) + "]" + (utf8 ? " utf8" : ""));
    }

    // Earlier events and the depth are not cleared, so use a fresh recorder for each parse.
    bool Parse(std::string_view xml)
    {
        std::unique_ptr<char[]> copy(new char[xml.size()]);
        // An empty view may hold a null pointer, which memcpy must not be given.
        if (!xml.empty()) std::memcpy(copy.get(), xml.data(), xml.size());
        return core::ParseXml(copy.get(), xml.size(), this, Start, Attribute, Done, End, Text);
    }
};

inline const char* kXmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
inline const char* kXmlDeclPlain = "<?xml version=\"1.0\"?>\n";

} // namespace vx::test
