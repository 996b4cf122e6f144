// An input stream over a window of a file, through a 4096-byte buffer with 128 bytes of put-back.
#pragma once

#include "archive/BoundedFileInputBuffer.h"

#include <istream>

namespace kw {
namespace wv {

class BoundedFileInputStream : public std::istream {
public:
    BoundedFileInputStream(const char* fileName, int offset, int length);
    BoundedFileInputStream(const BoundedFileInputStream&) = delete;
    BoundedFileInputStream& operator=(const BoundedFileInputStream&) = delete;
    ~BoundedFileInputStream() override;

    static constexpr int BufferSize = 4096;
    static constexpr int PutBackSize = 128;

private:
    BoundedFileInputBuffer _buffer;
};

} // namespace wv
} // namespace kw
