/*
 * Builds the ostream base without a buffer, then attaches the enciphering buffer once that member
 * is constructed.
 */
#include "archive/EncryptOutputStream.h"

namespace kw {
namespace wv {

EncryptOutputStream::EncryptOutputStream(const String& key, std::ostream* target)
    : std::ostream(nullptr), _buffer(key, target) {
    init(&_buffer);
}

EncryptOutputStream::~EncryptOutputStream() = default;

} // namespace wv
} // namespace kw
