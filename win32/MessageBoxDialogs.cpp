/*
 * Shows the program's questions and notices as message boxes, each written to standard error as
 * well.
 */
#include "win32/MessageBoxDialogs.h"

#include <windows.h>

#include <cstdio>

namespace kw::wv {

namespace {

void tellTerminal(const String& text, const String& caption) {
    std::fprintf(stderr, "%s: %s\n", caption.getText(), text.getText());
    std::fflush(stderr);
}

int showBox(const String& text, const String& caption, UINT kind) {
    // Comes first because MessageBoxA blocks until the user answers; the terminal has the text
    // meanwhile.
    tellTerminal(text, caption);
    return MessageBoxA(nullptr, text.getText(), caption.getText(), kind);
}

} // namespace

bool MessageBoxDialogs::askYesNo(const String& text, const String& caption) {
    // Anything but Yes counts as no, also the 0 of a box that could not be shown.
    return showBox(text, caption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void MessageBoxDialogs::showInformation(const String& text, const String& caption) {
    showBox(text, caption, MB_OK | MB_ICONINFORMATION);
}

void MessageBoxDialogs::showWarning(const String& text, const String& caption) {
    showBox(text, caption, MB_OK | MB_ICONWARNING);
}

} // namespace kw::wv
