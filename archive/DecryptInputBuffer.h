// Reads enciphered bytes from another input stream and deciphers each refill in place; the last characters before
// a refill stay in front of it so that they can still be put back.
#pragma once

#include "archive/RefillInputBuffer.h"
#include "foundation/String.h"

#include <cstdint>
#include <istream>

namespace kw {
namespace wv {

class DecryptInputBuffer : public RefillInputBuffer {
public:
    DecryptInputBuffer(const String& key, std::istream* source, int bufferSize, int putBackSize);
    DecryptInputBuffer(const DecryptInputBuffer&) = delete;
    DecryptInputBuffer& operator=(const DecryptInputBuffer&) = delete;
    ~DecryptInputBuffer() override;

    int getKeyPosition() const { return _keyPosition; }

protected:
    int refill(char* block, int capacity) override;

private:
    void decipher(char* data, int n);

    std::istream* _source;
    String _key;
    int32_t _keyPosition;
};

} // namespace wv
} // namespace kw
