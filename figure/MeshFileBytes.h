// The little-endian records of a figure's byte files (meshes and motions): the whole data held in memory and
// read through a cursor that refuses to run past its end, plus the matching writers for the content tools.
#pragma once

#include "foundation/Dar.h"
#include "foundation/String.h"

#include <cstdint>
#include <istream>
#include <ostream>

namespace kw {
namespace wv {

class MeshFileBytes {
public:
    MeshFileBytes();

    // Appends whatever the stream still delivers; the memory grows with the bytes that really arrive, so no
    // count inside the data decides an allocation before it has been checked against getRemaining().
    void readFrom(std::istream& in);
    void append(const unsigned char* bytes, int count);

    int getCount() const { return _bytes.getCount(); }
    int getPosition() const { return _position; }
    int getRemaining() const { return _bytes.getCount() - _position; }
    bool atEnd() const { return _position >= _bytes.getCount(); }

    // Each read either delivers the whole value and advances, or returns false and leaves the cursor alone.
    bool readU8(unsigned& value);
    bool readS8(int& value);
    bool readU16(unsigned& value);
    bool readS16(int& value);
    bool readU32(uint32_t& value);
    bool readFloat(float& value);
    bool readText(int length, String& text);

    static void writeU8(std::ostream& out, unsigned value);
    static void writeS8(std::ostream& out, int value);
    static void writeU16(std::ostream& out, unsigned value);
    static void writeS16(std::ostream& out, int value);
    static void writeU32(std::ostream& out, uint32_t value);
    static void writeFloat(std::ostream& out, float value);
    // Length byte (at most 255 characters are kept) followed by the characters, no terminator.
    static void writeText(std::ostream& out, const String& text);

private:
    const unsigned char* take(int count);

    Dar<unsigned char> _bytes;
    int _position;
};

} // namespace wv
} // namespace kw
