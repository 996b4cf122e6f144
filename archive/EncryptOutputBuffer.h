// Enciphers everything written through it with a repeating-key XOR and passes it straight on to another output
// stream; it has no put area of its own.
#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <ostream>
#include <streambuf>

namespace kw {
namespace wv {

class EncryptOutputBuffer : public std::streambuf {
public:
    EncryptOutputBuffer(const String& key, std::ostream* target);
    EncryptOutputBuffer(const EncryptOutputBuffer&) = delete;
    EncryptOutputBuffer& operator=(const EncryptOutputBuffer&) = delete;
    ~EncryptOutputBuffer() override;

    int getKeyPosition() const { return _keyPosition; }

    static constexpr int ChunkSize = 4096;

protected:
    std::streamsize xsputn(const char* data, std::streamsize n) override;
    int_type overflow(int_type c) override;
    int_type underflow() override;

private:
    char encipher(char c);

    std::ostream* _target;
    String _key;
    int32_t _keyPosition;
};

} // namespace wv
} // namespace kw
