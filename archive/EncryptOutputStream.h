// An output stream that enciphers with the given key into another output stream, which it does not own:
// delete this stream first, then close the target.
#pragma once

#include "archive/EncryptOutputBuffer.h"

namespace kw {
namespace wv {

class EncryptOutputStream : public std::ostream {
public:
    EncryptOutputStream(const String& key, std::ostream* target);
    EncryptOutputStream(const EncryptOutputStream&) = delete;
    EncryptOutputStream& operator=(const EncryptOutputStream&) = delete;
    ~EncryptOutputStream() override;

    EncryptOutputBuffer* getBuffer() { return &_buffer; }

private:
    EncryptOutputBuffer _buffer;
};

} // namespace wv
} // namespace kw
