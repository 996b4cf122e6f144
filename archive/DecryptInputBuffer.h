// Reads enciphered bytes from another input stream and deciphers each refill in place; the last characters before
// a refill stay in front of it so that they can still be put back.
#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <istream>
#include <streambuf>

namespace kw {
namespace wv {

class DecryptInputBuffer : public std::streambuf {
public:
    DecryptInputBuffer(const String& key, std::istream* source, int bufferSize, int putBackSize);
    DecryptInputBuffer(const DecryptInputBuffer&) = delete;
    DecryptInputBuffer& operator=(const DecryptInputBuffer&) = delete;
    ~DecryptInputBuffer() override;

    int getKeyPosition() const { return _keyPosition; }

protected:
    int_type overflow(int_type c) override;
    int_type underflow() override;

private:
    int keepPutBack();
    void decipher(char* data, int n);

    std::istream* _source;
    String _key;
    int32_t _keyPosition;
    char* _buffer;
    int32_t _bufferSize;
    int32_t _putBackSize;
};

} // namespace wv
} // namespace kw
