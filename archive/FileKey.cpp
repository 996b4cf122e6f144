#include "archive/FileKey.h"

#include "BuildSettings.h"

namespace kw {
namespace wv {

namespace {
// The trailing zero ends the text; the build setting itself never holds a NUL byte.
const unsigned char KeyBytes[] = {ZT_FILE_KEY_BYTES 0};
static_assert(sizeof KeyBytes == FileKey::Length + 1, "the file key has 73 bytes");
} // namespace

const String& FileKey::get() {
    static const String key(reinterpret_cast<const char*>(KeyBytes));
    return key;
}

} // namespace wv
} // namespace kw
