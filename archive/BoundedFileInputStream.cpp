#include "archive/BoundedFileInputStream.h"

namespace kw {
namespace wv {

// The base is built before the buffer member, so it gets the buffer once the member exists.
BoundedFileInputStream::BoundedFileInputStream(const char* fileName, int offset, int length)
    : std::istream(nullptr), _buffer(fileName, offset, length, BufferSize, PutBackSize) {
    init(&_buffer);
}

BoundedFileInputStream::~BoundedFileInputStream() = default;

} // namespace wv
} // namespace kw
