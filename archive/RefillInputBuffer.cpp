#include "archive/RefillInputBuffer.h"

#include <cstring>

namespace kw {
namespace wv {

RefillInputBuffer::RefillInputBuffer(int bufferSize, int putBackSize)
    : _buffer(nullptr), _bufferSize(bufferSize < 1 ? 1 : bufferSize), _putBackSize(putBackSize < 0 ? 0 : putBackSize) {
    _buffer = new char[_putBackSize + _bufferSize];
    char* boundary = _buffer + _putBackSize;
    setg(boundary, boundary, boundary);
}

RefillInputBuffer::~RefillInputBuffer() { delete[] _buffer; }

RefillInputBuffer::int_type RefillInputBuffer::overflow(int_type) { return traits_type::eof(); }

// Moves the most recently read characters (those already put back count too) just before the boundary.
int RefillInputBuffer::keepPutBack() {
    int kept = static_cast<int>(gptr() - eback());
    if (kept > _putBackSize) {
        kept = _putBackSize;
    }
    std::memmove(_buffer + _putBackSize - kept, gptr() - kept, kept);
    return kept;
}

RefillInputBuffer::int_type RefillInputBuffer::underflow() {
    // Characters put back into the get area are read again before anything new.
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    int kept = keepPutBack();
    char* boundary = _buffer + _putBackSize;
    setg(boundary - kept, boundary, boundary);
    int got = refill(boundary, _bufferSize);
    if (got < 1) {
        return traits_type::eof();
    }
    setg(boundary - kept, boundary, boundary + got);
    return traits_type::to_int_type(*gptr());
}

} // namespace wv
} // namespace kw
