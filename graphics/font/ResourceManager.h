#pragma once
// The base of the managers that create resources from declarations: resources
// held by value in a map from the declaration's id, made from every declaration
// of a group and its children.
#include "core/resources/Declaration.h"

#include <list>
#include <map>
#include <string_view>
#include <type_traits>

namespace vx::core {

// Orders ids by their characters (byte order), so a lookup by text needs no
// interning.
struct DeclarationIdLess {
    using is_transparent = void;
    static std::string_view View(const vx::misc::CInternedString& id) { return id.ToView(); }
    static std::string_view View(std::string_view id) { return id; }
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const
    {
        return View(a) < View(b);
    }
};

template <typename TResource, typename TDeclaration>
class CResourceManager {
public:
    using ResourceMap = std::map<vx::misc::CInternedString, TResource, DeclarationIdLess>;

    CResourceManager() = default;
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;
    virtual ~CResourceManager() = default;

    // Child groups first, then every declaration of the group: a fresh
    // resource stored under the id when it loads. counter (when given) grows
    // by one per declaration, loaded or not.
    virtual void LoadDeclarations(const CDeclarationGroup& group, int* counter = nullptr)
    {
        for (const CDeclarationGroup& child : group.GetGroups()) LoadDeclarations(child, counter);
        for (const TDeclaration& declaration : Declarations(group)) {
            TResource resource;
            if (LoadResource(declaration, resource)) m_Resources.insert_or_assign(declaration.GetId(), resource);
            if (counter) ++*counter;
        }
    }

    // As LoadDeclarations, except that a resource already stored under the id
    // is loaded again in place; flag goes to the child groups only.
    virtual void ReloadDeclarations(const CDeclarationGroup& group, bool flag, int* counter = nullptr)
    {
        for (const CDeclarationGroup& child : group.GetGroups()) ReloadDeclarations(child, flag, counter);
        for (const TDeclaration& declaration : Declarations(group)) {
            const auto stored = m_Resources.find(declaration.GetId());
            if (stored != m_Resources.end()) {
                LoadResource(declaration, stored->second);
            } else {
                TResource resource;
                if (LoadResource(declaration, resource)) m_Resources.insert_or_assign(declaration.GetId(), resource);
            }
            if (counter) ++*counter;
        }
    }

    virtual bool LoadResource(const TDeclaration& declaration, TResource& resource) = 0;
    virtual bool ReloadResource(const TDeclaration& declaration, TResource& resource, bool flag) = 0;

    // The stored resource, or null.
    TResource* Find(std::string_view id)
    {
        const auto it = m_Resources.find(id);
        return it == m_Resources.end() ? nullptr : &it->second;
    }
    const ResourceMap& GetResources() const { return m_Resources; }

protected:
    static const std::list<TDeclaration>& Declarations(const CDeclarationGroup& group)
    {
        static_assert(std::is_same_v<TDeclaration, FontDeclaration>, "groups declare fonts only");
        return group.GetFonts();
    }

    ResourceMap m_Resources;
};

} // namespace vx::core
