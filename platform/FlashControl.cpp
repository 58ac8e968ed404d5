/*
 * Hands out the provider that makes Flash controls: the installed one, else a built-in one whose
 * loads and creations answer null.
 */
#include "platform/FlashControl.h"

namespace vx::platform::flash {

namespace {

// No Flash player exists for this system.
class CSystemProvider final : public IProvider {
public:
    Module* LoadModule(const char16_t*) override { return nullptr; }
    void FreeModule(Module*) override {}
    std::unique_ptr<IControl> CreateFromModule(Module*) override { return nullptr; }
    std::unique_ptr<IControl> CreateRegistered() override { return nullptr; }
};

CSystemProvider g_System;
IProvider* g_Provider = nullptr;

} // namespace

IProvider& GetProvider() { return g_Provider ? *g_Provider : g_System; }

// GetProvider dereferences this pointer, so an installed provider must stay alive until it is
// replaced.
void SetProvider(IProvider* provider) { g_Provider = provider; }

} // namespace vx::platform::flash
