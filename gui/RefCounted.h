#pragma once
// The intrusive reference count that keeps widgets, windows and widget effects
// alive. An object starts with no holder and dies through its virtual
// destructor when the last boost::intrusive_ptr to it lets go. The count is
// 32 bits wide: a window with hundreds of widgets easily has more than 255
// holders of one of them (lists being walked, event senders), and a narrow
// count would wrap and free a live object.
#include <boost/intrusive_ptr.hpp>

#include <cstdint>

namespace vx::misc {

class CRefCountedObj {
public:
    virtual ~CRefCountedObj() = default;

    CRefCountedObj(const CRefCountedObj&) = delete;
    CRefCountedObj& operator=(const CRefCountedObj&) = delete;

    std::uint32_t GetRefCount() const { return m_RefCount; }

protected:
    CRefCountedObj() = default;

private:
    friend void intrusive_ptr_add_ref(CRefCountedObj* object) { ++object->m_RefCount; }
    friend void intrusive_ptr_release(CRefCountedObj* object)
    {
        if (--object->m_RefCount == 0) delete object;
    }

    std::uint32_t m_RefCount = 0;
};

} // namespace vx::misc
