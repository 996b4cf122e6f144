/*
 * Tells enciphered files from plain ones by their first bytes and puts a cipher stream between the
 * file and its user when the marker is there. Reading decides this once, in the constructor, and
 * getInput() then hands out the decipherer or the bare file. Writing sends the marker straight to
 * the target and the body through a cipher that lives only for that call.
 */
#include "archive/EncipheredFile.h"

#include "archive/EncryptOutputStream.h"
#include "archive/FileKey.h"

namespace kw {
namespace wv {

namespace {
const char Marker[4] = {'k', 'w', 'c', 'r'};
} // namespace

EncipheredFile::EncipheredFile(const char* fileName) : _file(fileName, std::ios::in | std::ios::binary) {
    if (_file.is_open()) {
        _decrypt = decipherMarked(_file);
    }
}

// The decipherer reads from the file, so it goes first.
EncipheredFile::~EncipheredFile() { _decrypt.reset(); }

std::istream& EncipheredFile::getInput() {
    if (_decrypt) {
        return *_decrypt;
    }
    return _file;
}

// Through the buffer rather than the stream, so that a short file leaves no error state behind for the reader.
bool EncipheredFile::takeMarker(std::istream& in) {
    std::streambuf* buffer = in.rdbuf();
    char read[sizeof Marker];
    int count = 0;
    bool matching = true;
    while (matching && count < static_cast<int>(sizeof Marker)) {
        int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            break;
        }
        read[count] = static_cast<char>(c);
        matching = read[count] == Marker[count];
        ++count;
    }
    if (matching && count == static_cast<int>(sizeof Marker)) {
        return true;
    }
    // For a file starting "kwx" the loop stops at the x with count 3, and x, w and k go back in
    // that order.
    while (count > 0) {
        buffer->sputbackc(read[--count]);
    }
    return false;
}

std::unique_ptr<DecryptInputStream> EncipheredFile::decipherMarked(std::istream& in) {
    if (!takeMarker(in)) {
        return nullptr;
    }
    // Both directions start at key position 0 with the first byte after the marker, so the marker
    // must be taken off before the decipherer reads.
    return std::unique_ptr<DecryptInputStream>(new DecryptInputStream(FileKey::get(), &in));
}

bool EncipheredFile::write(std::ostream& target, const BodyWriter& writeBody) {
    target.write(Marker, sizeof Marker);
    {
        EncryptOutputStream cipher(FileKey::get(), &target);
        writeBody(cipher);
        cipher.flush();
    }
    return static_cast<bool>(target);
}

bool EncipheredFile::create(const char* fileName, const BodyWriter& writeBody) {
    std::ofstream file(fileName, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!file) {
        return false;
    }
    write(file, writeBody);
    // Closing writes out what the file buffer still holds and sets the fail state if that fails,
    // so the result is taken afterwards.
    file.close();
    return static_cast<bool>(file);
}

} // namespace wv
} // namespace kw
