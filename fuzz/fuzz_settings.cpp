// Fuzzes the settings tree loader: parses the input into a root group, reads
// every group back through the lookups and typed readers, copies the tree, and
// writes it out with the XML writer; the written text must parse again into a
// tree of the same shape.
#include "core/settings/SettingsGroup.h"
#include "core/text/Utf.h"
#include "core/xml/XmlWriter.h"

#include <boost/make_shared.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using vx::core::CSettingsGroup;

volatile std::uint64_t g_Sink = 0;

void Check(bool ok)
{
    if (!ok) std::abort();
}

std::size_t Visit(const CSettingsGroup& g, bool& tagsWritable, std::uint64_t& sink)
{
    std::size_t groups = 1;
    for (std::size_t i = 0; i < g.GetValueCount(); ++i) {
        const vx::core::SettingsKey key(std::string_view(g.GetValueName(i).CStr(), g.GetValueName(i).Length()));
        if (key.IsEmpty()) tagsWritable = false;
        Check(g.HasValue(key));
        int n = 0;
        float f = 0.0f;
        bool b = false;
        g.ReadInt(key, n);
        g.ReadFloat(key, f);
        g.ReadValue<bool>(key, b);
        sink += static_cast<std::uint64_t>(n) + static_cast<std::uint64_t>(g.GetValueAs<int>(key)) + (b ? 1 : 0);
        sink += g.GetColorValue(key).ToArgb() + static_cast<std::uint64_t>(g.GetVectorValue(key).X != 0.0f);
        sink += g.ReadWString(key).size() + g.GetValue(key).size();
    }
    Check(g.GetValueName(g.GetValueCount()).IsEmpty());
    for (const auto& a : g.GetAttributesInDocumentOrder()) sink += a.value.Length();
    for (const auto& named : g.GetNamedChildren())
        Check(g.FindNamedChild(vx::core::SettingsKey(named.name.ToView())) != nullptr);
    for (const auto& child : g.GetChildren()) {
        Check(child->GetParent() == &g);
        if (child->GetName().IsEmpty()) tagsWritable = false;
        sink += child->GetNextSibling()->CountChildren();
        groups += Visit(*child, tagsWritable, sink);
    }
    return groups;
}

void Write(const CSettingsGroup& g, vx::core::CXmlElementWriter& element)
{
    for (const auto& a : g.GetAttributesInDocumentOrder())
        element.WriteAttributeW(a.key.ToView(), vx::core::AnsiToWide(a.value.View()));
    for (const auto& child : g.GetChildren()) {
        vx::core::CXmlElementWriter e(element, child->GetName().ToView());
        Write(*child, e);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, as a mapped file would be.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size) std::memcpy(text.get(), data, size);

    auto root = boost::make_shared<CSettingsGroup>();
    const bool parsed = root->ParseXmlText(text.get(), size);
    bool writable = true;
    std::uint64_t sink = 0;
    const std::size_t groups = Visit(*root, writable, sink);
    root->FindChild("settings", true);
    root->FindChildWithValue("window", "id", "main", true);

    CSettingsGroup copy;
    root->CopyTo(copy);
    bool copyWritable = true;
    Check(Visit(copy, copyWritable, sink) == groups);

    // Only a complete document whose root holds one element round-trips as a document.
    if (parsed && writable && root->CountChildren() == 1) {
        vx::core::CXmlWriter writer;
        const auto& top = root->GetFirstChild();
        {
            vx::core::CXmlElementWriter e(writer, top->GetName().ToView());
            Write(*top, e);
        }
        const std::string written = writer.GetText();
        CSettingsGroup again;
        Check(again.ParseXmlText(written));
        bool againWritable = true;
        Check(Visit(again, againWritable, sink) == groups);
    }
    root.reset();
    g_Sink = sink; // keeps the reads above
    return 0;
}
