/*
 * Appends blocks through xsputn() and single characters through overflow(), straight into the
 * target array, which must outlive this buffer.
 */
#include "archive/MemoryOutputBuffer.h"

#include "foundation/Util.h"

namespace kw {
namespace wv {

MemoryOutputBuffer::MemoryOutputBuffer(Dar<char>* target) : _target(target) {}

MemoryOutputBuffer::~MemoryOutputBuffer() = default;

std::streamsize MemoryOutputBuffer::xsputn(const char* data, std::streamsize n) {
    if (n < 1) {
        return n;
    }
    // The old count is where the new bytes go: with 10 held, 5 more land at 10 to 14.
    int start = _target->getCount();
    _target->extend(static_cast<int>(n));
    Util::memcpy(_target->getData() + start, data, static_cast<int>(n));
    return n;
}

MemoryOutputBuffer::int_type MemoryOutputBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return c;
    }
    // No put area is ever set, so each single character put arrives here.
    _target->append(traits_type::to_char_type(c));
    return c;
}

MemoryOutputBuffer::int_type MemoryOutputBuffer::underflow() { return traits_type::eof(); }

} // namespace wv
} // namespace kw
