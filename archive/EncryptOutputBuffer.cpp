#include "archive/EncryptOutputBuffer.h"

#include "foundation/Util.h"

namespace kw {
namespace wv {

EncryptOutputBuffer::EncryptOutputBuffer(const String& key, std::ostream* target)
    : _target(target), _key(key), _keyPosition(0) {}

EncryptOutputBuffer::~EncryptOutputBuffer() = default;

// An empty key would leave no byte to combine with; the data then passes unchanged rather than dividing by zero.
char EncryptOutputBuffer::encipher(char c) {
    int length = _key.getLength();
    if (length < 1) {
        return c;
    }
    char e = static_cast<char>(c ^ _key.getText()[_keyPosition]);
    _keyPosition = (_keyPosition + 1) % length;
    return e;
}

EncryptOutputBuffer::int_type EncryptOutputBuffer::overflow(int_type c) {
    if (_target == nullptr || _target->rdbuf() == nullptr) {
        return traits_type::eof();
    }
    std::streambuf* target = _target->rdbuf();
    // End-of-file asks the target to write out what it holds.
    if (traits_type::eq_int_type(c, traits_type::eof())) {
        return target->pubsync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
    }
    // One byte, enciphered; the target's answer is ours.
    char e = encipher(traits_type::to_char_type(c));
    return target->sputc(e);
}

std::streamsize EncryptOutputBuffer::xsputn(const char* data, std::streamsize n) {
    if (n < 1) {
        return n;
    }
    if (_target == nullptr || _target->rdbuf() == nullptr) {
        return 0;
    }
    std::streambuf* target = _target->rdbuf();
    char chunk[ChunkSize];
    std::streamsize written = 0;
    while (written < n) {
        int size = n - written < ChunkSize ? static_cast<int>(n - written) : ChunkSize;
        for (int i = 0; i < size; ++i) {
            chunk[i] = encipher(data[written + i]);
        }
        int accepted = static_cast<int>(target->sputn(chunk, size));
        if (accepted < size) {
            Util::printf("EncryptOutputBuffer::xsputn()  only wrote %d bytes of %d\n", accepted, size);
            return written + (accepted > 0 ? accepted : 0);
        }
        written += size;
    }
    return n;
}

EncryptOutputBuffer::int_type EncryptOutputBuffer::underflow() { return traits_type::eof(); }

} // namespace wv
} // namespace kw
