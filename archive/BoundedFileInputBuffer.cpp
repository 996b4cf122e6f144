/*
 * Opens the file and seeks to the window's start at construction; refill() then reads on from
 * there and counts down what is left of the window. When opening or seeking fails, the file stays
 * null and the window reads as empty.
 */
#include "archive/BoundedFileInputBuffer.h"

#include "foundation/Util.h"

namespace kw {
namespace wv {

BoundedFileInputBuffer::BoundedFileInputBuffer(const char* fileName, int offset, int length, int bufferSize,
                                               int putBackSize)
    : RefillInputBuffer(bufferSize, putBackSize), _fileName(fileName), _offset(offset), _length(length),
      _remaining(length), _file(nullptr) {
    openWindow();
}

BoundedFileInputBuffer::~BoundedFileInputBuffer() {
    if (_file != nullptr) {
        std::fclose(_file);
    }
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
        // Null keeps refill() from reading a closed file and the destructor from closing it twice.
        _file = nullptr;
    }
}

// Never past the window's end.
int BoundedFileInputBuffer::refill(char* block, int capacity) {
    if (_file == nullptr || _remaining < 1) {
        return 0;
    }
    // With a 5000-byte window and a capacity of 4096, the refills ask for 4096, then 904, and the
    // next returns 0.
    int wanted = _remaining < capacity ? _remaining : capacity;
    int got = static_cast<int>(std::fread(block, 1, static_cast<size_t>(wanted), _file));
    _remaining -= got;
    return got;
}

} // namespace wv
} // namespace kw
