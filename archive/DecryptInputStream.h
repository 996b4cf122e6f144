// An input stream that deciphers another input stream, which it does not own, through a 4096-byte buffer with
// 128 bytes of put-back: delete this stream first, then close the source.
#pragma once

#include "archive/DecryptInputBuffer.h"

namespace kw {
namespace wv {

class DecryptInputStream : public std::istream {
public:
    DecryptInputStream(const String& key, std::istream* source);
    DecryptInputStream(const DecryptInputStream&) = delete;
    DecryptInputStream& operator=(const DecryptInputStream&) = delete;
    ~DecryptInputStream() override;

    static constexpr int BufferSize = 4096;
    static constexpr int PutBackSize = 128;

private:
    DecryptInputBuffer _buffer;
};

} // namespace wv
} // namespace kw
