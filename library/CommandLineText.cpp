#include "library/CommandLineText.h"

#include "foundation/Util.h"

#include <cstdlib>

namespace kw::wv {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

const char* skipBlanks(const char* p) {
    while (isBlank(*p)) {
        ++p;
    }
    return p;
}

bool invalid() {
    Util::printf("Invalid command line\n");
    return false;
}

// The shell puts the name it fills into the file type's open command in quotes (it may hold blanks); the quotes are
// no part of the name. Without a closing quote the text stays as it is.
String fileName(const char* p) {
    if (*p == '"') {
        for (const char* end = p + 1; *end != '\0'; ++end) {
            if (*end == '"') {
                return String(p, 1, static_cast<int>(end - p));
            }
        }
    }
    return String(p);
}

bool parseFile(CommandLineRequest& out, const char* p) {
    String name = fileName(skipBlanks(p));
    name.toLowerCase();
    if (!name.endsWith(String(".pfa"))) {
        Util::printf("Don't know what to do with file \"%s\"\n", name.getText());
        return false;
    }
    out.archiveFile = name;
    out.mode = RunMode::InstallArchive;
    return true;
}

bool selectMode(CommandLineRequest& out, char letter) {
    switch (letter) {
    case 'A': case 'a': out.mode = RunMode::ChangePassword; return true;
    case 'C': case 'c': out.mode = RunMode::Configure; return true;
    case 'e': out.mode = RunMode::Configure; out.startEmail = true; return true;
    case 'P': case 'p': case 'L': case 'l': out.mode = RunMode::Preview; return true;
    case 'S': case 's': out.mode = RunMode::Screensaver; return true;
    default: return false;
    }
}

} // namespace

bool parseCommandLineText(const char* text, CommandLineRequest& out) {
    out = CommandLineRequest();
    const char* p = skipBlanks(text);
    if (*p == '\0') {
        return true;
    }
    if (*p != '-' && *p != '/') {
        return invalid();
    }
    out.hasSwitch = true;
    char letter = p[1];
    if (letter == 'f') {
        return parseFile(out, p + 2);
    }
    if (!selectMode(out, letter)) {
        return invalid();
    }
    p += 2;
    while (isBlank(*p) || *p == ':') {
        ++p;
    }
    if (*p >= '0' && *p <= '9') {
        // Saturates on a number too long for a handle instead of overflowing; no window has that handle.
        out.window = std::strtol(p, nullptr, 10);
        out.hasWindow = true;
        Util::printf("atol  parentWindowHandle = %d\n", static_cast<int>(out.window));
    } else if (out.mode == RunMode::ChangePassword) {
        Util::printf("password mode needs parent window handle\n");
        return false;
    } else if (out.mode == RunMode::Preview) {
        Util::printf("preview mode needs parent window handle\n");
        return false;
    }
    return true;
}

} // namespace kw::wv
