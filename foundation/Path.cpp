/*
 * Both constructors bring their text into canonical form through normalize, and append and split
 * then work on that text directly. Joining inserts one slash between the two texts, and splitting
 * drops the slash it cuts at.
 */
#include "foundation/Path.h"

#include "foundation/Check.h"

namespace kw {

Path::Path(const char* text) : _text(text) {
    bool ok = normalize();
    failIf(!ok, "Path is invalid [%s]", _text.getText());
}

Path::Path(const String& text) : _text(text) {
    bool ok = normalize();
    failIf(!ok, "Path is invalid [%s]", _text.getText());
}

bool Path::normalize() {
    _text.replace('\\', '/');
    _text.trimTrailing('/', _text.getLength());
    const char* t = _text.getText();
    // Trimming reduces "C:/" to "C:", which on Windows means the drive's current directory, so the
    // root's slash is put back.
    if (_text.getLength() == 2 && t[1] == ':' &&
        ((t[0] >= 'a' && t[0] <= 'z') || (t[0] >= 'A' && t[0] <= 'Z'))) {
        _text.append('/');
    }
    if (_text.getLength() == 0) {
        _text.setText("/.");
    }
    return true;
}

void Path::append(const Path& other) {
    if (&other == this) {
        Path copy(other); // the '/' appended below would otherwise become part of the other text
        append(copy);
        return;
    }
    // The empty path adds no prefix: appending "a/b" to it gives "a/b", not "/./a/b".
    if (_text == "/.") {
        _text = other._text;
        return;
    }
    _text.append('/');
    _text.append(other._text);
}

String inFolder(const String& folder, const char* name) {
    String path;
    path.format("%s/%s", folder.getText(), name);
    return path;
}

// Positive n counts slashes from the front, negative n from the end: "a/b/c" splits into "a" and
// "b/c" for 1, "a/b" and "c" for -1.
bool Path::split(int n, Path& head, Path& tail) const {
    if (n == 0) {
        return false;
    }
    const char* t = _text.getText();
    int length = _text.getLength();
    int found = -1;
    int wanted = n > 0 ? n : -n;
    int seen = 0;
    if (n > 0) {
        for (int i = 0; i < length && found < 0; ++i) {
            if (t[i] == '/' && ++seen == wanted) {
                found = i;
            }
        }
    } else {
        for (int i = length - 1; i >= 0 && found < 0; --i) {
            if (t[i] == '/' && ++seen == wanted) {
                found = i;
            }
        }
    }
    // A slash at index 0 would leave an empty head, so it fails like a missing one, with head and
    // tail unchanged.
    if (found <= 0) {
        return false;
    }
    head._text.setText(t, 0, found);
    tail._text.setText(t, found + 1, length);
    return true;
}

} // namespace kw
