/*
 * Ends the process on a failed assertion; ReportAssertion comes first because its log flush must
 * happen before the abort.
 */
#include "core/diag/Assert.h"

#include "core/diag/MessageBox.h"

#include <cstdio>
#include <cstdlib>

namespace vx::diag {

void AssertionFailed(const char* expression, const char* file, int line)
{
    ReportAssertion(expression, file, line);
    std::fprintf(stderr, "assertion failed \"%s\", file \"%s\" line %i\n", expression, file, line);
    PrintBacktrace();
    std::abort();
}

} // namespace vx::diag
