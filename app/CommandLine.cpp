/*
 * Turns the command-line text into fields of the application record. parseCommandLine reads one
 * switch letter: f hands the rest to parseFile as an archive name, while other letters go to
 * selectMode and may be followed by a decimal window handle. Fields are written as parsing
 * proceeds, so a false result can leave the mode already changed; WinMain ends the process in that
 * case.
 */
#include "app/CommandLine.h"

#include "app/AppState.h"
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

// Returns false so that a caller can log and fail in one statement.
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
                // For "a.pfa" in quotes, end - p is 6: the name runs from index 1 up to, but not
                // including, index 6.
                return String(p, 1, static_cast<int>(end - p));
            }
        }
    }
    return String(p);
}

bool parseFile(AppState& app, const char* p) {
    String name = fileName(skipBlanks(p));
    // Lowering the name lets the suffix test accept A.PFA as well; the lowered form is also the
    // one stored.
    name.toLowerCase();
    if (!name.endsWith(String(".pfa"))) {
        Util::printf("Don't know what to do with file \"%s\"\n", name.getText());
        return false;
    }
    app.archiveFile = name;
    app.mode = RunMode::InstallArchive;
    return true;
}

// Unlike the other letters, e is matched in lower case only, so -E is refused; the same holds for
// f in parseCommandLine.
bool selectMode(AppState& app, char letter) {
    switch (letter) {
    case 'A': case 'a': app.mode = RunMode::ChangePassword; return true;
    case 'C': case 'c': app.mode = RunMode::Configure; return true;
    case 'e': app.mode = RunMode::Configure; app.startEmail = true; return true;
    case 'P': case 'p': case 'L': case 'l': app.mode = RunMode::Preview; return true;
    case 'S': case 's': app.mode = RunMode::Screensaver; return true;
    default: return false;
    }
}

} // namespace

bool parseCommandLine(const char* text) {
    AppState& app = AppState::get();
    app.parentWindow = nullptr;
    const char* p = skipBlanks(text);
    if (*p == '\0') {
        app.mode = RunMode::Configure;
        return true;
    }
    if (*p != '-' && *p != '/') {
        return invalid();
    }
    // For a lone '-' this is the terminating NUL, which selectMode refuses before p + 2 could step
    // past the end of the text.
    char letter = p[1];
    if (letter == 'f') {
        return parseFile(app, p + 2);
    }
    if (!selectMode(app, letter)) {
        return invalid();
    }
    p += 2;
    // Accepts both "/p 1234" and "/p:1234"; either way p ends on the 1 and the handle becomes
    // 1234.
    while (isBlank(*p) || *p == ':') {
        ++p;
    }
    if (*p >= '0' && *p <= '9') {
        long handle = std::atol(p);
        Util::printf("atol  parentWindowHandle = %d\n", static_cast<int>(handle));
        app.parentWindow = reinterpret_cast<HWND>(static_cast<LONG_PTR>(handle));
    } else if (app.mode == RunMode::ChangePassword) {
        Util::printf("password mode needs parent window handle\n");
        return false;
    } else if (app.mode == RunMode::Preview) {
        Util::printf("preview mode needs parent window handle\n");
        return false;
    } else if (app.mode == RunMode::Configure) {
        app.parentWindow = GetForegroundWindow();
    }
    // Covers a typed handle and the foreground window alike. Null passes, since the screensaver
    // normally runs without a parent.
    if (app.parentWindow != nullptr && !IsWindow(app.parentWindow)) {
        int handle = static_cast<int>(reinterpret_cast<LONG_PTR>(app.parentWindow));
        Util::printf("Window %d(0x%08x) does not exist\n", handle, static_cast<unsigned>(handle));
        return invalid();
    }
    return true;
}

} // namespace kw::wv
