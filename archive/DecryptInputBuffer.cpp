#include "archive/DecryptInputBuffer.h"

#include <cstring>

namespace kw {
namespace wv {

DecryptInputBuffer::DecryptInputBuffer(const String& key, std::istream* source, int bufferSize, int putBackSize)
    : _source(source), _key(key), _keyPosition(0), _buffer(nullptr), _bufferSize(bufferSize < 1 ? 1 : bufferSize),
      _putBackSize(putBackSize < 0 ? 0 : putBackSize) {
    _buffer = new char[_putBackSize + _bufferSize];
    char* boundary = _buffer + _putBackSize;
    setg(boundary, boundary, boundary);
}

DecryptInputBuffer::~DecryptInputBuffer() { delete[] _buffer; }

DecryptInputBuffer::int_type DecryptInputBuffer::overflow(int_type) { return traits_type::eof(); }

int DecryptInputBuffer::keepPutBack() {
    int kept = static_cast<int>(gptr() - eback());
    if (kept > _putBackSize) {
        kept = _putBackSize;
    }
    std::memmove(_buffer + _putBackSize - kept, gptr() - kept, kept);
    return kept;
}

// An empty key leaves the data as it is rather than dividing by zero.
void DecryptInputBuffer::decipher(char* data, int n) {
    int length = _key.getLength();
    if (length < 1) {
        return;
    }
    const char* key = _key.getText();
    for (int i = 0; i < n; ++i) {
        data[i] = static_cast<char>(data[i] ^ key[_keyPosition]);
        _keyPosition = (_keyPosition + 1) % length;
    }
}

DecryptInputBuffer::int_type DecryptInputBuffer::underflow() {
    // 1. Characters left in the get area (after a put-back) come first.
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // 2. Keep what may still be put back after the refill.
    int kept = keepPutBack();
    char* boundary = _buffer + _putBackSize;
    setg(boundary - kept, boundary, boundary);
    // 3. One block read from the source.
    if (_source == nullptr) {
        return traits_type::eof();
    }
    _source->read(boundary, _bufferSize);
    int got = static_cast<int>(_source->gcount());
    if (got < 1) {
        return traits_type::eof();
    }
    // 4. Decipher in place.
    decipher(boundary, got);
    // 5. The new get area.
    setg(boundary - kept, boundary, boundary + got);
    return traits_type::to_int_type(*gptr());
}

} // namespace wv
} // namespace kw
