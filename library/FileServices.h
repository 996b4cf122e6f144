// What keeping the program's files asks of the file system: a whole new file, its bytes on the disk, one file put in
// the place of another in one step, and removing one. The defaults are the real file system's; tests put a
// stand-in between the library and the disk (a full disk, a refused rename, a power cut).
#pragma once

#include "foundation/String.h"

#include <string>

namespace kw::wv {

class FileServices {
public:
    enum class WriteResult { Written, NotOpened, Incomplete };

    virtual ~FileServices();

    // The whole content of a new file, closed (not yet flushed); a file that is not complete is removed again.
    virtual WriteResult writeFile(const String& name, const std::string& bytes);
    // The file's bytes and its name on the disk, not only in the system's cache: a power cut keeps them.
    virtual bool flushFile(const String& name);
    // Puts from in the place of to in one step, on the disk when it returns; a read-only to is left alone. False
    // leaves both as they were.
    virtual bool replaceFile(const String& from, const String& to);
    // Removes a file, its removal on the disk when it returns.
    virtual bool removeFile(const String& name);

    // Windows refuses to replace a read-only file; the same rule everywhere keeps a protected library protected.
    static bool isProtected(const String& name);
};

} // namespace kw::wv
