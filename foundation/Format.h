// Formatting into a fixed buffer, with the one rule for output that does not fit: it is cut at the buffer's end.
// String::format and Util::printf both go through it.
#pragma once

#include <cstdarg>

namespace kw {

// Formatted texts and diagnostics are cut at this many bytes, the terminating zero included.
constexpr int FormatBufferSize = 4096;

// The length of the text now in the buffer; -1, with the buffer empty, when the format itself fails.
int formatInto(char* buffer, int size, const char* format, va_list args);

} // namespace kw
