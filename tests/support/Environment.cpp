/*
 * Chooses the C runtime's call at compile time; in the Windows one, an empty value is what removes
 * a variable.
 */
#include "tests/support/Environment.h"

#include <cstdlib>

namespace kw {
namespace test {

void Environment::set(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, *value == '\0' ? " " : value);
#else
    setenv(name, value, 1);
#endif
}

void Environment::unset(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");
#else
    unsetenv(name);
#endif
}

} // namespace test
} // namespace kw
