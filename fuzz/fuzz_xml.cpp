// Fuzzes the XML reader. Besides the sanitizers, it checks that every view the
// callbacks get lies inside the input (names, raw texts) or is readable in
// full (replaced values), and that depths stay inside the element stack.
#include "core/xml/XmlReader.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct Bounds {
    const char* begin;
    const char* end;
    std::uint64_t sum = 0;
};

void Check(bool ok)
{
    if (!ok) std::abort();
}

void Touch(Bounds& b, const char* p, std::size_t n)
{
    for (std::size_t i = 0; i < n; ++i) b.sum += static_cast<unsigned char>(p[i]);
}

void CheckRecord(Bounds& b, const vx::core::XmlElement* stack, int depth)
{
    Check(depth >= 0 && depth < vx::core::kXmlStackSize);
    for (int d = 0; d <= depth; ++d) {
        const vx::core::XmlElement& e = stack[d];
        Check(e.name >= b.begin && e.name + e.nameLength <= b.end);
        Touch(b, e.name, e.nameLength);
    }
}

void OnStart(void* u, vx::core::XmlElement* s, int d)
{
    auto& b = *static_cast<Bounds*>(u);
    CheckRecord(b, s, d);
    s[d].user[0] = static_cast<std::uintptr_t>(d);
}
void OnAttribute(void* u, vx::core::XmlElement* s, int d, std::string_view name, std::string_view value, bool)
{
    auto& b = *static_cast<Bounds*>(u);
    CheckRecord(b, s, d);
    Check(name.data() >= b.begin && name.data() + name.size() <= b.end);
    Touch(b, name.data(), name.size());
    Touch(b, value.data(), value.size());
}
void OnDone(void* u, vx::core::XmlElement* s, int d) { CheckRecord(*static_cast<Bounds*>(u), s, d); }
void OnEnd(void* u, vx::core::XmlElement* s, int d)
{
    auto& b = *static_cast<Bounds*>(u);
    CheckRecord(b, s, d);
    Check(s[d].user[0] == static_cast<std::uintptr_t>(d));
}
void OnText(void* u, vx::core::XmlElement* s, int d, bool)
{
    auto& b = *static_cast<Bounds*>(u);
    CheckRecord(b, s, d);
    Check(s[d].text != nullptr);
    Touch(b, s[d].text, s[d].textLength);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size: the reader must not need a terminator.
    std::unique_ptr<char[]> text(new char[size]);
    if (size) std::memcpy(text.get(), data, size);
    Bounds b{text.get(), text.get() + size};
    vx::core::ParseXml(text.get(), size, &b, OnStart, OnAttribute, OnDone, OnEnd, OnText);
    // Absent callbacks must be fine too.
    vx::core::ParseXml(text.get(), size, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    return 0;
}
