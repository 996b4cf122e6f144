// Presents a window of a file (one archive entry) as a whole input stream, read through a refilled buffer that
// keeps the last characters before each refill so that they can still be put back.
#pragma once

#include "foundation/String.h"

#include <cstdint>
#include <cstdio>
#include <streambuf>

namespace kw {
namespace wv {

class BoundedFileInputBuffer : public std::streambuf {
public:
    BoundedFileInputBuffer(const char* fileName, int offset, int length, int bufferSize, int putBackSize);
    BoundedFileInputBuffer(const BoundedFileInputBuffer&) = delete;
    BoundedFileInputBuffer& operator=(const BoundedFileInputBuffer&) = delete;
    ~BoundedFileInputBuffer() override;

    int getOffset() const { return _offset; }
    int getLength() const { return _length; }

protected:
    int_type overflow(int_type c) override;
    int_type underflow() override;

private:
    void openWindow();
    int keepPutBack();

    String _fileName;
    int32_t _offset;
    int32_t _length;
    int32_t _remaining;
    std::FILE* _file;
    char* _buffer;
    int32_t _bufferSize;
    int32_t _putBackSize;
};

} // namespace wv
} // namespace kw
