/*
 * Attaches the appending buffer to the ostream base once that member is constructed.
 */
#include "archive/MemoryOutputStream.h"

namespace kw {
namespace wv {

MemoryOutputStream::MemoryOutputStream(Dar<char>* target) : std::ostream(nullptr), _buffer(target) {
    init(&_buffer);
}

MemoryOutputStream::~MemoryOutputStream() = default;

} // namespace wv
} // namespace kw
