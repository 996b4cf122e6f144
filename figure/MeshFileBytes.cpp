/*
 * Holds a stream's bytes in memory and hands them out front to back as little-endian integers,
 * floats and text, and writes the same encodings to an output stream. Each read goes through
 * take(), which advances the shared position only when enough bytes remain, so a failed read
 * returns false and leaves both the position and the caller's value unchanged. The writers use
 * neither the buffer nor the position.
 */
#include "figure/MeshFileBytes.h"

#include "archive/LittleEndian.h"

#include <cstring>

namespace kw {
namespace wv {

MeshFileBytes::MeshFileBytes() : _position(0) { _bytes.setRaw(true); }

void MeshFileBytes::readFrom(std::istream& in) {
    char block[4096];
    while (in) {
        in.read(block, sizeof block);
        // A short last block sets the stream's fail state but still counts its bytes, so they are
        // appended before the loop ends: 5000 bytes arrive as 4096, then 904.
        int got = static_cast<int>(in.gcount());
        if (got <= 0) {
            break;
        }
        append(reinterpret_cast<const unsigned char*>(block), got);
    }
}

void MeshFileBytes::append(const unsigned char* bytes, int count) {
    if (count <= 0) {
        return;
    }
    int start = _bytes.getCount();
    _bytes.extend(count);
    std::memcpy(_bytes.getData() + start, bytes, static_cast<size_t>(count));
}

const unsigned char* MeshFileBytes::take(int count) {
    // Comparing with what remains, instead of adding count to the position, keeps a huge count
    // from overflowing.
    if (count < 0 || count > getRemaining()) {
        return nullptr;
    }
    const unsigned char* p = _bytes.getData() + _position;
    _position += count;
    return p;
}

bool MeshFileBytes::readU8(unsigned& value) {
    const unsigned char* p = take(1);
    if (p == nullptr) {
        return false;
    }
    value = p[0];
    return true;
}

bool MeshFileBytes::readS8(int& value) {
    const unsigned char* p = take(1);
    if (p == nullptr) {
        return false;
    }
    value = static_cast<int8_t>(p[0]);
    return true;
}

bool MeshFileBytes::readU16(unsigned& value) {
    const unsigned char* p = take(2);
    if (p == nullptr) {
        return false;
    }
    value = LittleEndian::getU16(p);
    return true;
}

bool MeshFileBytes::readS16(int& value) {
    unsigned u;
    if (!readU16(u)) {
        return false;
    }
    // Narrowing to 16 bits first brings the sign back: 0xFFFE becomes -2, not 65534.
    value = static_cast<int16_t>(static_cast<uint16_t>(u));
    return true;
}

bool MeshFileBytes::readU32(uint32_t& value) {
    const unsigned char* p = take(4);
    if (p == nullptr) {
        return false;
    }
    value = LittleEndian::getU32(p);
    return true;
}

bool MeshFileBytes::readFloat(float& value) {
    uint32_t bits;
    if (!readU32(bits)) {
        return false;
    }
    std::memcpy(&value, &bits, sizeof value);
    return true;
}

// The caller supplies the length; for text from writeText() it is the byte read just before with
// readU8().
bool MeshFileBytes::readText(int length, String& text) {
    const unsigned char* p = take(length);
    if (p == nullptr) {
        return false;
    }
    text.setText(reinterpret_cast<const char*>(p), 0, length);
    return true;
}

void MeshFileBytes::writeU8(std::ostream& out, unsigned value) { out.put(static_cast<char>(value & 0xff)); }

// The mask in writeU8() keeps the low byte, so -1 goes out as 0xFF and readS8() returns -1.
void MeshFileBytes::writeS8(std::ostream& out, int value) { writeU8(out, static_cast<unsigned>(value)); }

void MeshFileBytes::writeU16(std::ostream& out, unsigned value) {
    unsigned char bytes[2];
    LittleEndian::putU16(bytes, static_cast<uint16_t>(value & 0xffff));
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void MeshFileBytes::writeS16(std::ostream& out, int value) { writeU16(out, static_cast<unsigned>(value) & 0xffff); }

void MeshFileBytes::writeU32(std::ostream& out, uint32_t value) {
    unsigned char bytes[4];
    LittleEndian::putU32(bytes, value);
    out.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void MeshFileBytes::writeFloat(std::ostream& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeU32(out, bits);
}

void MeshFileBytes::writeText(std::ostream& out, const String& text) {
    // The length must fit its single byte, so a 300-character text is cut to its first 255.
    int n = text.getLength() > 255 ? 255 : text.getLength();
    writeU8(out, static_cast<unsigned>(n));
    out.write(text.getText(), n);
}

} // namespace wv
} // namespace kw
