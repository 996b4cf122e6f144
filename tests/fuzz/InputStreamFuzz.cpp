// The two stream buffers every reader of the system reads through: a window of an archive file and the
// deciphering stream, driven by random mixes of single reads, block reads, peeks, skips and put-backs. Whatever
// the mix, the stream must deliver exactly the window's (or the plain file's) bytes, end exactly at its end, and
// always take back the last 128 characters read, also across a refill.
#include "archive/BoundedFileInputStream.h"
#include "archive/DecryptInputStream.h"
#include "archive/FileKey.h"
#include "tests/fuzz/FuzzScratch.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using kw::wv::BoundedFileInputStream;
using kw::wv::DecryptInputStream;
using kw::wv::FileKey;
using kw::wv::FuzzScratch;

namespace {

const long PutBack = 128;

void fail(const char* what, long position) {
    std::fprintf(stderr, "InputStreamFuzz: %s at position %ld\n", what, position);
    std::abort();
}

// The bytes the stream must deliver, and where the reader stands in them.
class Model {
public:
    explicit Model(std::string bytes) : _bytes(std::move(bytes)), _position(0), _furthest(0) {}

    long size() const { return static_cast<long>(_bytes.size()); }
    long position() const { return _position; }
    int at(long i) const { return static_cast<unsigned char>(_bytes[static_cast<size_t>(i)]); }
    void advance(long n) {
        _position += n;
        _furthest = std::max(_furthest, _position);
    }
    void back() { _position--; }
    // Taking back a character is promised for the last 128 read, counted from the furthest point reached.
    bool mayPutBack() const { return _position > 0 && _position - 1 >= _furthest - PutBack; }

private:
    std::string _bytes;
    long _position;
    long _furthest;
};

std::string pattern(size_t length, uint8_t seed) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; i++) {
        bytes[i] = static_cast<char>((i * 131 + seed + (i >> 7)) & 0xff);
    }
    return bytes;
}

void checkGet(std::istream& in, Model& model) {
    int c = in.get();
    if (model.position() == model.size()) {
        if (c != std::char_traits<char>::eof()) {
            fail("a character after the end", model.position());
        }
        return;
    }
    if (c != model.at(model.position())) {
        fail("get delivers the wrong character", model.position());
    }
    model.advance(1);
}

void checkPeek(std::istream& in, Model& model) {
    int c = in.peek();
    int expected = model.position() == model.size() ? std::char_traits<char>::eof() : model.at(model.position());
    if (c != expected) {
        fail("peek shows the wrong character", model.position());
    }
}

void checkRead(std::istream& in, Model& model, size_t n) {
    std::vector<char> block(n + 1);
    in.read(block.data(), static_cast<std::streamsize>(n));
    long got = static_cast<long>(in.gcount());
    if (got != std::min(static_cast<long>(n), model.size() - model.position())) {
        fail("a block read delivers the wrong count", model.position());
    }
    for (long i = 0; i < got; i++) {
        if (static_cast<unsigned char>(block[static_cast<size_t>(i)]) != model.at(model.position() + i)) {
            fail("a block read delivers the wrong bytes", model.position() + i);
        }
    }
    model.advance(got);
}

void checkIgnore(std::istream& in, Model& model, size_t n) {
    in.ignore(static_cast<std::streamsize>(n));
    long got = static_cast<long>(in.gcount());
    if (got != std::min(static_cast<long>(n), model.size() - model.position())) {
        fail("ignore skips the wrong count", model.position());
    }
    model.advance(got);
}

// False when the stream refused beyond what is promised; it is then in its failure state for good.
bool checkPutBack(std::istream& in, Model& model, int count, bool withCharacter) {
    for (int i = 0; i < count && model.position() > 0; i++) {
        bool promised = model.mayPutBack();
        if (withCharacter) {
            in.putback(static_cast<char>(model.at(model.position() - 1)));
        } else {
            in.unget();
        }
        if (!in) {
            if (promised) {
                fail("a put-back within the last 128 characters is refused", model.position());
            }
            return false;
        }
        model.back();
    }
    return true;
}

void exercise(std::istream& in, Model& model, FuzzedDataProvider& script) {
    while (script.remaining_bytes() > 0) {
        in.clear(); // the end of input sets the failure state; the next operation starts afresh
        switch (script.ConsumeIntegralInRange<int>(0, 5)) {
        case 0: checkGet(in, model); break;
        case 1: checkRead(in, model, script.ConsumeIntegralInRange<size_t>(0, 9000)); break;
        case 2: checkPeek(in, model); break;
        case 3: checkIgnore(in, model, script.ConsumeIntegralInRange<size_t>(0, 5000)); break;
        case 4:
            if (!checkPutBack(in, model, script.ConsumeIntegralInRange<int>(1, 200), false)) {
                return;
            }
            break;
        default:
            if (!checkPutBack(in, model, script.ConsumeIntegralInRange<int>(1, 3), true)) {
                return;
            }
            break;
        }
    }
}

// An archive file: other entries' bytes, the entry, more bytes; the window may claim more than the file holds.
void runWindow(FuzzedDataProvider& script) {
    size_t offset = script.ConsumeIntegralInRange<size_t>(0, 300);
    size_t entry = script.ConsumeIntegralInRange<size_t>(0, 14000);
    size_t after = script.ConsumeIntegralInRange<size_t>(0, 20);
    size_t window = script.ConsumeIntegralInRange<size_t>(0, entry + after + 40);
    std::string file = pattern(offset + entry + after, script.ConsumeIntegral<uint8_t>());
    std::string path = FuzzScratch::write("window.bin", reinterpret_cast<const uint8_t*>(file.data()), file.size());
    Model model(file.substr(offset, window));
    BoundedFileInputStream in(path.c_str(), static_cast<int>(offset), static_cast<int>(window));
    exercise(in, model, script);
}

// An enciphered file behind its marker, read as the parsers do: the marker from the file, the rest deciphered.
void runDecrypt(FuzzedDataProvider& script) {
    std::string plain = pattern(script.ConsumeIntegralInRange<size_t>(0, 14000), script.ConsumeIntegral<uint8_t>());
    std::string path = FuzzScratch::writeEnciphered("cipher.bin", reinterpret_cast<const uint8_t*>(plain.data()),
                                                    plain.size());
    std::ifstream file(path, std::ios::in | std::ios::binary);
    char marker[4];
    file.read(marker, 4);
    Model model(plain);
    DecryptInputStream in(FileKey::get(), &file);
    exercise(in, model, script);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzScratch::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider script(data, size);
    if (script.ConsumeBool()) {
        runWindow(script);
    } else {
        runDecrypt(script);
    }
    return 0;
}
