// A path text kept in canonical form: forward slashes, no trailing slash, "/." for the empty path.
#pragma once

#include "foundation/String.h"

namespace kw {

class Path : public Hashable {
public:
    Path() = default;
    Path(const char* text);
    Path(const String& text);

    int hashCode() const override { return _text.hashCode(); }
    bool equals(const Hashable* other) const override { return _text.equals(other); }

    virtual const char* getText() const { return _text.getText(); }
    virtual String& getString() { return _text; }
    virtual const String& getString() const { return _text; }
    virtual void append(const Path& other);
    virtual bool split(int n, Path& head, Path& tail) const;
    virtual bool normalize();

private:
    String _text;
};

// The file of that bare name in the folder, "folder/name": files are opened by their full names, never relative
// to the process's current directory.
String inFolder(const String& folder, const char* name);

} // namespace kw
