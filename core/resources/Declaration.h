#pragma once
// Resources declared in XML before they are created: a declaration keeps the
// attributes of one resource under an id, and the resource's manager creates
// the resource from it when first asked. Declarations sit in named, nested
// groups; the application owns one root group, filled from "properties/fonts.xml".
//
// XML form: the document's root element stands for the group loaded into; a
// "group" element opens a child group (named by its "id"), a "font" element
// declares a font in the enclosing group; both compared without regard to case.
// Other elements are ignored with everything inside them.
//
// Groups and declarations never move once made (the lists are node based), so
// managers may keep pointers to them for as long as the root lives.
//
// Main thread only.
#include "core/math/Color.h"
#include "core/strings/InternedString.h"

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>

namespace vx::core {

class CDeclarationGroup;

class Declaration {
public:
    Declaration() = default;
    virtual ~Declaration() = default;

    // One attribute of the declaration's element (views valid during the call).
    virtual void SetAttribute(std::string_view name, std::string_view value) = 0;
    // The element's attributes are complete.
    virtual void Finish() = 0;

    const vx::misc::CInternedString& GetId() const { return m_Id; }
    CDeclarationGroup* GetGroup() const { return m_Group; }
    void SetGroup(CDeclarationGroup* group) { m_Group = group; }

protected:
    vx::misc::CInternedString m_Id;
    CDeclarationGroup* m_Group = nullptr;
};

class FontDeclaration : public Declaration {
public:
    // "id", "image", "file" (with "\\" read as "/") and "color" (a signed
    // decimal of the packed 0xAARRGGBB value); others are ignored. A colour that
    // is not a whole number in 32 bits keeps the previous colour.
    void SetAttribute(std::string_view name, std::string_view value) override;
    void Finish() override {}

    const vx::misc::CInternedString& GetImage() const { return m_Image; }
    const std::string& GetFile() const { return m_File; }
    const vx::misc::Color& GetColor() const { return m_Color; }

    bool operator==(const FontDeclaration& other) const;

private:
    vx::misc::CInternedString m_Image;
    std::string m_File;
    vx::misc::Color m_Color; // opaque white
};

class CDeclarationGroup {
public:
    CDeclarationGroup() = default;
    CDeclarationGroup(const CDeclarationGroup&) = delete;
    CDeclarationGroup& operator=(const CDeclarationGroup&) = delete;

    // Reads a content file through the pack file system and loads it; a missing
    // file is passed over silently.
    void LoadFile(const char* path, const char* groupPath = nullptr);
    // Loads one XML text into this group or, with a non-empty group path, into
    // the direct child group of that name (made when missing, and named so
    // after the parse). A second "font" with an id already declared in the same
    // text is dropped with a warning. False when the text has no declaration or
    // is malformed; what was declared until then stays.
    bool ParseXmlText(const char* text, std::size_t length, const char* groupPath = nullptr);

    // The child group with that name; with recursion, when no direct child has
    // it, each child's subtree in order. Null when none.
    CDeclarationGroup* FindGroup(const vx::misc::CInternedString& name, bool recursive) const;
    CDeclarationGroup& GetRoot() { return *this; }

    const vx::misc::CInternedString& GetName() const { return m_Name; }
    void SetName(const vx::misc::CInternedString& name) { m_Name = name; }
    std::uint32_t GetFlags() const { return m_Flags; }
    const std::list<CDeclarationGroup>& GetGroups() const { return m_Groups; }
    std::list<CDeclarationGroup>& GetGroups() { return m_Groups; }
    const std::list<FontDeclaration>& GetFonts() const { return m_Fonts; }
    std::list<FontDeclaration>& GetFonts() { return m_Fonts; }

    // Made at the end of the lists.
    CDeclarationGroup& AddGroup();
    FontDeclaration& AddFont();

private:
    vx::misc::CInternedString m_Name;
    std::uint32_t m_Flags = 0;
    std::list<CDeclarationGroup> m_Groups;
    std::list<FontDeclaration> m_Fonts;
};

} // namespace vx::core
