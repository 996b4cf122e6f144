// The system's files are plain, or enciphered: four marker bytes in plain, then every byte through the file key's
// cipher. Every reader and writer of such a file goes through here, so that the marker and the key live in one place.
#pragma once

#include "archive/DecryptInputStream.h"

#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>

namespace kw {
namespace wv {

class EncipheredFile {
public:
    typedef std::function<void(std::ostream&)> BodyWriter;

    // Opens fileName for reading; getInput() then reads its plain bytes whether the file is enciphered or not.
    explicit EncipheredFile(const char* fileName);
    EncipheredFile(const EncipheredFile&) = delete;
    EncipheredFile& operator=(const EncipheredFile&) = delete;
    ~EncipheredFile();

    bool isOpen() const { return _file.is_open(); }
    bool isEnciphered() const { return _decrypt != nullptr; }
    std::istream& getInput();

    // Takes the marker off the stream when it is there; otherwise every byte read is put back, last first, so that
    // the stream reads from where it stood.
    static bool takeMarker(std::istream& in);
    // A decipherer reading from in when in starts with the marker (which it takes off), none for a plain stream.
    static std::unique_ptr<DecryptInputStream> decipherMarked(std::istream& in);

    // The marker, then what writeBody writes, through the cipher; true when the target took it all.
    static bool write(std::ostream& target, const BodyWriter& writeBody);
    // Creates (or empties) fileName and writes it enciphered; false when the file cannot be written.
    static bool create(const char* fileName, const BodyWriter& writeBody);

private:
    std::ifstream _file;
    std::unique_ptr<DecryptInputStream> _decrypt;
};

} // namespace wv
} // namespace kw
