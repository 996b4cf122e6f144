// An output stream buffer that appends everything written to a growable byte array owned by the caller.
#pragma once

#include "foundation/Dar.h"

#include <streambuf>

namespace kw {
namespace wv {

class MemoryOutputBuffer : public std::streambuf {
public:
    explicit MemoryOutputBuffer(Dar<char>* target);
    MemoryOutputBuffer(const MemoryOutputBuffer&) = delete;
    MemoryOutputBuffer& operator=(const MemoryOutputBuffer&) = delete;
    ~MemoryOutputBuffer() override;

protected:
    std::streamsize xsputn(const char* data, std::streamsize n) override;
    int_type overflow(int_type c) override;
    int_type underflow() override;

private:
    Dar<char>* _target;
};

} // namespace wv
} // namespace kw
