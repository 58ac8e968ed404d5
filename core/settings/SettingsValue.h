#pragma once
// Attribute values of the settings tree, pooled once per distinct text with a
// reference count: the GUI files repeat the same values thousands of times.
//
// The pool keeps 17 ordered sets (texts of length 0 to 15, and all longer ones)
// and two byte counts, each text counting its length plus one: the total of all
// pooled texts and the share that is referenced. Unreferenced texts stay pooled
// until they are more than a tenth of at least 4097 bytes, so loading and
// dropping windows does not reallocate the same texts every time.
//
// Main thread only: the counts are not protected.
#include <cstddef>
#include <string>
#include <string_view>

namespace vx::core {

namespace detail {
struct SettingsPoolEntry;
} // namespace detail

class CSettingsRefCountedConstString {
public:
    // The empty text (no pool entry).
    CSettingsRefCountedConstString() = default;
    explicit CSettingsRefCountedConstString(std::string_view text);
    explicit CSettingsRefCountedConstString(const char* text)
        : CSettingsRefCountedConstString(std::string_view(text ? text : ""))
    {}
    CSettingsRefCountedConstString(const CSettingsRefCountedConstString& other);
    CSettingsRefCountedConstString(CSettingsRefCountedConstString&& other) noexcept;
    ~CSettingsRefCountedConstString();

    CSettingsRefCountedConstString& operator=(const CSettingsRefCountedConstString& other);
    CSettingsRefCountedConstString& operator=(CSettingsRefCountedConstString&& other) noexcept;
    CSettingsRefCountedConstString& operator=(std::string_view text);
    CSettingsRefCountedConstString& operator=(const char* text) { return *this = std::string_view(text ? text : ""); }

    // The pooled text; zero-terminated, valid while this reference lives.
    const std::string& Text() const;
    const char* CStr() const { return Text().c_str(); }
    std::string_view View() const { return Text(); }
    std::size_t Length() const { return Text().size(); }

    bool operator==(const CSettingsRefCountedConstString& other) const;
    bool operator==(std::string_view text) const { return View() == text; }
    bool operator<(const CSettingsRefCountedConstString& other) const;
    bool operator<(std::string_view text) const { return View() < text; }

    // Pool figures, for diagnostics and tests.
    static std::size_t PoolTotalBytes();
    static std::size_t PoolReferencedBytes();
    static std::size_t PoolEntryCount();
    // The references to the pooled copy of a text (0 when it is not pooled).
    static std::size_t PoolReferenceCount(std::string_view text);
    // Drops every pooled text that no value references (tests run whole in
    // one process this way; the pool itself lives until the process ends).
    static void ResetPool();

private:
    void Release();

    detail::SettingsPoolEntry* m_Entry = nullptr;
};

// The shared empty narrow text: the value of an attribute that does not exist.
const std::string& EmptySettingsText();

} // namespace vx::core
