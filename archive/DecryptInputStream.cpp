/*
 * Builds the istream base without a buffer, then attaches the deciphering buffer once that member
 * is constructed.
 */
#include "archive/DecryptInputStream.h"

namespace kw {
namespace wv {

DecryptInputStream::DecryptInputStream(const String& key, std::istream* source)
    : std::istream(nullptr), _buffer(key, source, BufferSize, PutBackSize) {
    init(&_buffer);
}

DecryptInputStream::~DecryptInputStream() = default;

} // namespace wv
} // namespace kw
