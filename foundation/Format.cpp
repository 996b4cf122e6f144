#include "foundation/Format.h"

#include <cstdio>

namespace kw {

int formatInto(char* buffer, int size, const char* format, va_list args) {
    int n = std::vsnprintf(buffer, static_cast<size_t>(size), format, args);
    if (n < 0) {
        buffer[0] = '\0';
        return -1;
    }
    return n < size ? n : size - 1; // vsnprintf has cut the text at the buffer's end
}

} // namespace kw
