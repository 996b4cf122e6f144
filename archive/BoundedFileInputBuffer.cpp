#include "archive/BoundedFileInputBuffer.h"

#include "foundation/Util.h"

#include <cstring>

namespace kw {
namespace wv {

BoundedFileInputBuffer::BoundedFileInputBuffer(const char* fileName, int offset, int length, int bufferSize,
                                               int putBackSize)
    : _fileName(fileName), _offset(offset), _length(length), _remaining(length), _file(nullptr), _buffer(nullptr),
      _bufferSize(bufferSize < 1 ? 1 : bufferSize), _putBackSize(putBackSize < 0 ? 0 : putBackSize) {
    _buffer = new char[_putBackSize + _bufferSize];
    openWindow();
    char* boundary = _buffer + _putBackSize;
    setg(boundary, boundary, boundary);
}

BoundedFileInputBuffer::~BoundedFileInputBuffer() {
    if (_file != nullptr) {
        std::fclose(_file);
    }
    delete[] _buffer;
}

void BoundedFileInputBuffer::openWindow() {
    _file = std::fopen(_fileName.getText(), "rb");
    if (_file == nullptr) {
        Util::printf("BoundedFileInputBuffer:  couldn't open file \"%s\"\n", _fileName.getText());
        return;
    }
    if (_offset < 0 || std::fseek(_file, _offset, SEEK_SET) != 0) {
        Util::printf("BoundedFileInputBuffer:  couldn't seek into file \"%s\" offset %d\n", _fileName.getText(),
                     static_cast<int>(_offset));
        std::fclose(_file);
        _file = nullptr;
    }
}

BoundedFileInputBuffer::int_type BoundedFileInputBuffer::overflow(int_type) { return traits_type::eof(); }

// Moves the most recently read characters (those already put back count too) just before the boundary.
int BoundedFileInputBuffer::keepPutBack() {
    int kept = static_cast<int>(gptr() - eback());
    if (kept > _putBackSize) {
        kept = _putBackSize;
    }
    std::memmove(_buffer + _putBackSize - kept, gptr() - kept, kept);
    return kept;
}

BoundedFileInputBuffer::int_type BoundedFileInputBuffer::underflow() {
    // 1. Characters left in the get area (after a put-back) come first.
    if (gptr() < egptr()) {
        return traits_type::to_int_type(*gptr());
    }
    // 2. Keep what may still be put back after the refill.
    int kept = keepPutBack();
    char* boundary = _buffer + _putBackSize;
    setg(boundary - kept, boundary, boundary);
    // 3. Nothing more in the window.
    if (_file == nullptr || _remaining < 1) {
        return traits_type::eof();
    }
    // 4. Refill, never past the window's end.
    int wanted = _remaining < _bufferSize ? _remaining : _bufferSize;
    int got = static_cast<int>(std::fread(boundary, 1, static_cast<size_t>(wanted), _file));
    _remaining -= got;
    if (got < 1) {
        return traits_type::eof();
    }
    // 5. The new get area.
    setg(boundary - kept, boundary, boundary + got);
    return traits_type::to_int_type(*gptr());
}

} // namespace wv
} // namespace kw
