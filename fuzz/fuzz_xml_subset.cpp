// Fuzzes the content tools' strict XML check against a reference reader
// (expat): whatever the check accepts must be well-formed XML, and the game's
// reader must read it into the tree expat reads: the same elements in the same
// places, the same attributes in the same order with the same values, and the
// same text of every element without children (a text of white space alone
// counting as none, since the reader gives none beside a comment). The text of
// an element with children is never read by the game, so XML's must be white
// space.
#include "core/xml/XmlReader.h"
#include "core/xml/XmlStrictCheck.h"

#include <expat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

struct Node {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<std::unique_ptr<Node>> children;
};

bool IsWhiteSpace(const std::string& s) { return s.find_first_not_of(" \t\r\n") == std::string::npos; }

// Both readers build into this: a root holding the document element.
struct Builder {
    Node root;
    std::vector<Node*> open{&root};

    void Start(std::string name)
    {
        auto node = std::make_unique<Node>();
        node->name = std::move(name);
        Node* raw = node.get();
        open.back()->children.push_back(std::move(node));
        open.push_back(raw);
    }
    void End() { open.pop_back(); }
};

void ExpatStart(void* user, const XML_Char* name, const XML_Char** attributes)
{
    auto& b = *static_cast<Builder*>(user);
    b.Start(name);
    for (int i = 0; attributes[i]; i += 2) b.open.back()->attributes.emplace_back(attributes[i], attributes[i + 1]);
}
void ExpatEnd(void* user, const XML_Char*) { static_cast<Builder*>(user)->End(); }
void ExpatText(void* user, const XML_Char* text, int length)
{
    static_cast<Builder*>(user)->open.back()->text.append(text, static_cast<std::size_t>(length));
}

void ReaderStart(void* user, vx::core::XmlElement* stack, int depth)
{
    static_cast<Builder*>(user)->Start(std::string(stack[depth].Name()));
}
void ReaderAttribute(void* user, vx::core::XmlElement*, int, std::string_view name, std::string_view value, bool)
{
    static_cast<Builder*>(user)->open.back()->attributes.emplace_back(name, value);
}
void ReaderEnd(void* user, vx::core::XmlElement*, int) { static_cast<Builder*>(user)->End(); }
void ReaderText(void* user, vx::core::XmlElement* stack, int depth, bool)
{
    static_cast<Builder*>(user)->open.back()->text = std::string(stack[depth].Text());
}

void Compare(const Node& expat, const Node& game)
{
    Check(expat.name == game.name);
    Check(expat.attributes == game.attributes);
    Check(expat.children.size() == game.children.size());
    if (expat.children.empty()) {
        Check(IsWhiteSpace(expat.text) ? IsWhiteSpace(game.text) : expat.text == game.text);
    } else {
        Check(IsWhiteSpace(expat.text));
        Check(game.text.empty());
    }
    for (std::size_t i = 0; i < expat.children.size(); ++i) Compare(*expat.children[i], *game.children[i]);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size: neither reader may need a terminator.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size) std::memcpy(text.get(), data, size);
    vx::core::XmlProblem problem;
    if (!vx::core::CheckXmlStrictly(text.get(), size, problem)) {
        Check(problem.line >= 1 && !problem.what.empty());
        return 0;
    }

    Builder expat;
    XML_Parser parser = XML_ParserCreate(nullptr);
    XML_SetUserData(parser, &expat);
    XML_SetElementHandler(parser, ExpatStart, ExpatEnd);
    XML_SetCharacterDataHandler(parser, ExpatText);
    const bool wellFormed = XML_Parse(parser, text.get(), static_cast<int>(size), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(parser);
    Check(wellFormed);

    Builder game;
    Check(vx::core::ParseXml(text.get(), size, &game, ReaderStart, ReaderAttribute, nullptr, ReaderEnd, ReaderText));
    Check(game.open.size() == 1);
    Check(expat.root.children.size() == 1);
    Compare(expat.root, game.root);
    return 0;
}
