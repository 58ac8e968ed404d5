// Fuzzes the font declarations ("properties/fonts.xml"): any text is loaded
// into a declaration group, once at the root and once under a group path, and
// the tree it made is walked in full: every font names the group it is in.
#include "core/resources/Declaration.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Check(bool ok)
{
    if (!ok) std::abort();
}

std::uint64_t Walk(const vx::core::CDeclarationGroup& group, int depth)
{
    Check(depth < 10000);
    std::uint64_t sum = group.GetName().Length() + group.GetFlags();
    for (const auto& child : group.GetGroups()) {
        sum += Walk(child, depth + 1);
        Check(group.FindGroup(child.GetName(), false) != nullptr);
    }
    for (const auto& font : group.GetFonts()) {
        Check(font.GetGroup() == &group);
        sum += font.GetId().Length() + font.GetImage().Length() + font.GetFile().size() + font.GetColor().ToArgb();
    }
    return sum;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so reads past it are caught.
    const std::vector<char> text(data, data + size);
    vx::core::CDeclarationGroup root;
    root.ParseXmlText(text.data(), text.size());
    root.ParseXmlText(text.data(), text.size(), "fonts");
    volatile std::uint64_t sink = Walk(root, 0);
    (void)sink;
    return 0;
}
