// Presents a window of a file (one archive entry) as a whole input stream, read through a refilled buffer that
// keeps the last characters before each refill so that they can still be put back.
#pragma once

#include "archive/RefillInputBuffer.h"
#include "foundation/String.h"

#include <cstdint>
#include <cstdio>

namespace kw {
namespace wv {

class BoundedFileInputBuffer : public RefillInputBuffer {
public:
    BoundedFileInputBuffer(const char* fileName, int offset, int length, int bufferSize, int putBackSize);
    BoundedFileInputBuffer(const BoundedFileInputBuffer&) = delete;
    BoundedFileInputBuffer& operator=(const BoundedFileInputBuffer&) = delete;
    ~BoundedFileInputBuffer() override;

    int getOffset() const { return _offset; }
    int getLength() const { return _length; }

protected:
    int refill(char* block, int capacity) override;

private:
    void openWindow();

    String _fileName;
    int32_t _offset;
    int32_t _length;
    int32_t _remaining;
    std::FILE* _file;
};

} // namespace wv
} // namespace kw
