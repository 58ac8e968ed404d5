#pragma once
// Asserts for programmer errors: a call in the wrong order, a broken
// invariant, an argument no caller may pass. Write the condition with the fix
// beside it, VX_ASSERT(m_Host && "call SetHost before SetMode"). A failed
// assert logs "assertion failed ..." on "assert" (the log is flushed), prints
// the expression and the call stack to standard error, and aborts.
//
// Active in debug builds and in sanitizer builds (VX_ENABLE_ASSERTS); in a
// release build the condition is not evaluated. Bad input (a damaged file, a
// missing texture, the player's data) is never asserted on: it gets a log line
// and a clean refusal.
namespace vx::diag {

[[noreturn]] void AssertionFailed(const char* expression, const char* file, int line);

} // namespace vx::diag

#if !defined(NDEBUG) || defined(VX_ENABLE_ASSERTS)
#define VX_ASSERTS_ENABLED 1
#define VX_ASSERT(condition)                                                                                           \
    ((condition) ? static_cast<void>(0) : ::vx::diag::AssertionFailed(#condition, __FILE__, __LINE__))
#else
#define VX_ASSERTS_ENABLED 0
#define VX_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
