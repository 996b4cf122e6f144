// The one key that enciphers the system's files (configuration, skeleton and mesh files). Its bytes are a build
// setting; files enciphered with another key cannot be read.
#pragma once

#include "foundation/String.h"

namespace kw {
namespace wv {

class FileKey {
public:
    static constexpr int Length = 73;

    // Created on first use and kept for the whole run.
    static const String& get();
};

} // namespace wv
} // namespace kw
