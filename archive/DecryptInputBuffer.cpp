#include "archive/DecryptInputBuffer.h"

namespace kw {
namespace wv {

DecryptInputBuffer::DecryptInputBuffer(const String& key, std::istream* source, int bufferSize, int putBackSize)
    : RefillInputBuffer(bufferSize, putBackSize), _source(source), _key(key), _keyPosition(0) {}

DecryptInputBuffer::~DecryptInputBuffer() = default;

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

// One block read from the source, deciphered in place.
int DecryptInputBuffer::refill(char* block, int capacity) {
    if (_source == nullptr) {
        return 0;
    }
    _source->read(block, capacity);
    int got = static_cast<int>(_source->gcount());
    if (got > 0) {
        decipher(block, got);
    }
    return got;
}

} // namespace wv
} // namespace kw
