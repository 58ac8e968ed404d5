/*
 * Collects XML text in fixed-size blocks of memory and hands the finished text to one atomic file
 * write. Text goes through CXmlWriter::Write, which fills the last block and asks for another only
 * when that one is full, so the blocks before the last are full and sizes follow from their
 * number. Element scopes keep no text: they append to the shared writer at once, so a child has to
 * be closed before its parent or next sibling writes.
 */
#include "core/xml/XmlWriter.h"

#include "core/files/WholeFile.h"
#include "core/log/Log.h"
#include "core/text/Utf.h"
#include "core/xml/XmlFormat.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace vx::core {

CXmlWriter::CXmlWriter(bool withDeclaration)
{
    m_Chunks.reserve(16);
    // The first block is made even without a declaration, so an empty text still counts as one
    // that Save and GetBuffer accept.
    if (AddChunk() && withDeclaration) Write(kDeclaration);
}

CXmlWriter::~CXmlWriter() = default;

bool CXmlWriter::AddChunk()
{
    std::unique_ptr<char[]> chunk(new (std::nothrow) char[kChunkSize]);
    if (!chunk) {
        if (!m_Failed)
            CLog::Instance().Write("xmlwriter", CLog::Error, "Out of memory for a chunk of %zu bytes", kChunkSize);
        // Nothing clears this flag: Write drops all later text, so a gap is not followed by more
        // output.
        m_Failed = true;
        return false;
    }
    m_Chunks.push_back(std::move(chunk));
    m_Used = 0;
    return true;
}

void CXmlWriter::Write(const char* text, std::ptrdiff_t length)
{
    if (!text || m_Failed) return;
    std::size_t left = length < 0 ? std::strlen(text) : static_cast<std::size_t>(length);
    while (left > 0) {
        // A new block waits until more bytes are left: 300000 bytes fill 262144 of the first and
        // 37856 of the second, while exactly 262144 stay in one.
        if (m_Chunks.empty() || m_Used == kChunkSize) {
            if (!AddChunk()) return;
        }
        const std::size_t n = std::min(left, kChunkSize - m_Used);
        std::memcpy(m_Chunks.back().get() + m_Used, text, n);
        m_Used += n;
        text += n;
        left -= n;
    }
}

void CXmlWriter::WriteEscaped(std::u16string_view text)
{
    std::string escaped;
    AppendEscapedXml(escaped, Utf16ToUtf8(text));
    Write(escaped);
}

std::size_t CXmlWriter::Size() const { return m_Chunks.empty() ? 0 : (m_Chunks.size() - 1) * kChunkSize + m_Used; }

bool CXmlWriter::GetBuffer(std::unique_ptr<char[]>& data, std::size_t& size) const
{
    if (m_Chunks.empty()) return false;
    size = Size();
    // Asks for at least one byte, so an empty text gives a real block with size 0.
    data.reset(new (std::nothrow) char[size ? size : 1]);
    if (!data) return false;
    for (std::size_t i = 0; i < m_Chunks.size(); ++i) {
        const std::size_t n = i + 1 < m_Chunks.size() ? kChunkSize : m_Used;
        std::memcpy(data.get() + i * kChunkSize, m_Chunks[i].get(), n);
    }
    return true;
}

std::string CXmlWriter::GetText() const
{
    std::string text;
    text.reserve(Size());
    for (std::size_t i = 0; i < m_Chunks.size(); ++i)
        text.append(m_Chunks[i].get(), i + 1 < m_Chunks.size() ? kChunkSize : m_Used);
    return text;
}

bool CXmlWriter::Save(const char16_t* path) const
{
    // Never replace the player's file with a text that lost a chunk.
    bool ok = path && path[0] && !m_Failed && !m_Chunks.empty();
    if (ok) {
        // One block is written straight from memory, without a second copy of the text.
        if (m_Chunks.size() == 1) {
            ok = WriteFileAtomically(path, m_Chunks.front().get(), m_Used);
        } else {
            // The atomic replacement takes one block.
            std::unique_ptr<char[]> whole;
            std::size_t size = 0;
            ok = GetBuffer(whole, size) && WriteFileAtomically(path, whole.get(), size);
        }
    }
    if (!ok)
        CLog::Instance().WriteW("xmlwriter", CLog::Error, u"Cannot open file to save (\"%ls\")", path ? path : u"");
    return ok;
}

// ---- Elements ----

CXmlElementWriter::CXmlElementWriter(CXmlWriter& writer, std::string_view name) : m_Name(name), m_Writer(writer)
{
    m_Writer.Write("<", 1);
    m_Writer.Write(m_Name);
    m_Writer.Write(" ", 1);
}

CXmlElementWriter::CXmlElementWriter(CXmlElementWriter& parent, std::string_view name)
    : m_Name(name), m_Writer(parent.m_Writer)
{
    if (parent.m_Closed) {
        // Its text would land after the parent's end.
        CLog::Instance().Write("xmlwriter", CLog::Error, "Element \"%.*s\" opened inside a closed element",
                               static_cast<int>(m_Name.size()), m_Name.data());
        // Marked closed from the start, the child writes no attributes and no end tag, and its own
        // children are refused too.
        m_Closed = true;
        return;
    }
    parent.OpenContent();
    m_Writer.Write("<", 1);
    m_Writer.Write(m_Name);
    m_Writer.Write(" ", 1);
}

void CXmlElementWriter::OpenContent()
{
    if (m_HasContent) return;
    m_HasContent = true;
    m_Writer.Write(">\n", 2);
}

bool CXmlElementWriter::CanWriteAttribute(std::string_view name) const
{
    // Past the end of the start tag an attribute would become text between elements, so it is
    // logged and dropped.
    if (!m_HasContent && !m_Closed) return true;
    CLog::Instance().Write("xmlwriter", CLog::Error, "Attribute \"%.*s\" after the start tag of \"%.*s\" was closed",
                           static_cast<int>(name.size()), name.data(), static_cast<int>(m_Name.size()), m_Name.data());
    return false;
}

void CXmlElementWriter::WriteAttribute(std::string_view name, std::string_view value)
{
    if (!CanWriteAttribute(name)) return;
    m_Writer.Write(name);
    m_Writer.Write("=\"", 2);
    m_Writer.Write(value);
    m_Writer.Write("\" ", 2);
}

void CXmlElementWriter::WriteAttributeW(std::string_view name, std::u16string_view value)
{
    if (!CanWriteAttribute(name)) return;
    m_Writer.Write(name);
    m_Writer.Write("=\"", 2);
    m_Writer.WriteEscaped(value);
    m_Writer.Write("\" ", 2);
}

void CXmlElementWriter::Close()
{
    if (m_Closed) return;
    m_Closed = true;
    // Without a child the start tag is still open and is ended in place; with one, its ">" is
    // already written and a named end is needed.
    if (m_HasContent) {
        m_Writer.Write("</", 2);
        m_Writer.Write(m_Name);
        m_Writer.Write(">\n", 2);
    } else {
        m_Writer.Write("/>\n", 3);
    }
}

} // namespace vx::core
