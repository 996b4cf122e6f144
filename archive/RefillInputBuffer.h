// An input buffer refilled a block at a time that keeps the last characters before each refill in front of the new
// block, so that they can still be put back. Subclasses say where a block comes from.
#pragma once

#include <cstdint>
#include <streambuf>

namespace kw {
namespace wv {

class RefillInputBuffer : public std::streambuf {
public:
    RefillInputBuffer(int bufferSize, int putBackSize);
    RefillInputBuffer(const RefillInputBuffer&) = delete;
    RefillInputBuffer& operator=(const RefillInputBuffer&) = delete;
    ~RefillInputBuffer() override;

protected:
    // Fills up to capacity bytes at block and returns how many it filled; 0 (or less) at the end of the data.
    virtual int refill(char* block, int capacity) = 0;

    int_type overflow(int_type c) override;
    int_type underflow() override;

private:
    int keepPutBack();

    char* _buffer;
    int32_t _bufferSize;
    int32_t _putBackSize;
};

} // namespace wv
} // namespace kw
