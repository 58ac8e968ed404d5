#pragma once
// Writing the player's XML files (settings, profiles). CXmlWriter collects the
// text in memory in fixed chunks, so earlier text never moves, and saves it in
// one go; CXmlElementWriter is the scope of one element.
//
// Layout: "<name " then each attribute as name="value" followed by a space; an
// element without content ends with "/>" and a line feed; opening a child closes
// the parent's start tag with ">" and a line feed, and the parent later ends with
// "</name>" and a line feed. No indentation.
//
// Main thread only.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx::core {

class CXmlWriter {
public:
    static constexpr std::size_t kChunkSize = 262144;
    static constexpr const char* kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    // With the declaration the text starts with kDeclaration.
    explicit CXmlWriter(bool withDeclaration = true);
    ~CXmlWriter();
    CXmlWriter(const CXmlWriter&) = delete;
    CXmlWriter& operator=(const CXmlWriter&) = delete;

    // Appends bytes; a negative length takes a zero-terminated text.
    void Write(const char* text, std::ptrdiff_t length = -1);
    void Write(std::string_view text) { Write(text.data(), static_cast<std::ptrdiff_t>(text.size())); }
    // The text converted to UTF-8 and escaped.
    void WriteEscaped(std::u16string_view text);

    // Replaces the file atomically with the whole text: the old file stays
    // whole unless every byte was written, synced and renamed into place. On
    // failure "Cannot open file to save (\"<path>\")" is logged on "xmlwriter"
    // and the result is false. Line feeds are written as they are.
    bool Save(const char16_t* path) const;

    // A new copy of the whole text; false when no chunk could be allocated.
    bool GetBuffer(std::unique_ptr<char[]>& data, std::size_t& size) const;
    std::string GetText() const;

    std::size_t Size() const;
    std::size_t ChunkCount() const { return m_Chunks.size(); }
    std::size_t LastChunkUsed() const { return m_Used; }
    // A chunk could not be allocated: text was lost, and Save refuses to
    // replace the file with a partial text.
    bool HasFailed() const { return m_Failed; }

private:
    bool AddChunk();

    std::vector<std::unique_ptr<char[]>> m_Chunks;
    std::size_t m_Used = 0;
    bool m_Failed = false;
};

class CXmlElementWriter {
public:
    // A root element; the name must stay alive while this scope lives.
    CXmlElementWriter(CXmlWriter& writer, std::string_view name);
    // A child element: closes the parent's start tag first (once).
    CXmlElementWriter(CXmlElementWriter& parent, std::string_view name);
    ~CXmlElementWriter() { Close(); }
    CXmlElementWriter(const CXmlElementWriter&) = delete;
    CXmlElementWriter& operator=(const CXmlElementWriter&) = delete;

    // The value as it is, without escaping (numbers, "true"/"false").
    void WriteAttribute(std::string_view name, std::string_view value);
    // The value converted to UTF-8 and escaped.
    void WriteAttributeW(std::string_view name, std::u16string_view value);
    // Only the first call writes the end.
    void Close();

    bool HasContent() const { return m_HasContent; }
    bool IsClosed() const { return m_Closed; }

private:
    void OpenContent();
    bool CanWriteAttribute(std::string_view name) const;

    std::string_view m_Name;
    bool m_HasContent = false;
    bool m_Closed = false;
    CXmlWriter& m_Writer;
};

} // namespace vx::core
