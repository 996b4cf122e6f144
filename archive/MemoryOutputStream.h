// An output stream that appends to a byte array in memory (an archive entry being built).
#pragma once

#include "archive/MemoryOutputBuffer.h"

#include <ostream>

namespace kw {
namespace wv {

class MemoryOutputStream : public std::ostream {
public:
    explicit MemoryOutputStream(Dar<char>* target);
    MemoryOutputStream(const MemoryOutputStream&) = delete;
    MemoryOutputStream& operator=(const MemoryOutputStream&) = delete;
    ~MemoryOutputStream() override;

private:
    MemoryOutputBuffer _buffer;
};

} // namespace wv
} // namespace kw
