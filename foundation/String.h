// The one text type of the system: a private block per String, value semantics and a cached hash code.
#pragma once

#include "foundation/Hashable.h"

namespace kw {

// Copying duplicates the characters, so no two Strings share a block and changing one never shows
// in another.
class String : public Hashable {
public:
    String();
    String(const char* text);
    String(const char* text, int start, int end);
    String(const String& other);
    String& operator=(const String& other);
    ~String() override;

    // Const toward the text only: the first call after an edit writes the cache in the block.
    int hashCode() const override;
    bool equals(const Hashable* other) const override;

    void setText(const char* text);
    void setText(const char* text, int start, int end);

    // Valid until the String is next changed or destroyed, since growth frees the block.
    const char* getText() const { return _data->chars(); }
    int getLength() const { return _data->_length; }
    int getCapacity() const { return _data->_capacity; }
    // Drops the cached hash even for a mere read. Don't keep the reference and write through it
    // after a later hashCode(), which would leave the cache stale.
    char& operator[](int index);
    const char& operator[](int index) const;

    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator==(const char* text) const;
    bool operator!=(const char* text) const { return !(*this == text); }
    bool equalsIgnoreCase(const char* text) const;
    bool contains(char c) const;
    bool find(const String& sub, int& start, int& end) const;
    bool startsWith(const String& s) const;
    bool endsWith(const String& s) const;
    bool copyTo(char* buffer, int size) const;

    void reserve(int n);
    void append(char c);
    void append(const String& s);
    void toLowerCase();
    void trimLeading(char c, int max);
    int trimTrailing(char c, int max);
    void replace(char from, char to);
    void assignEscaped(const String& source);
    // A copy with the escapes assignEscaped adds.
    String escaped() const;
    int format(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void toFloat(float& out) const;

private:
    struct StringData {
        unsigned _hashCode;
        int _capacity;
        int _length;
        // this + 1 is the first byte after the header, where allocate() made room for _capacity +
        // 1 characters.
        char* chars() { return reinterpret_cast<char*>(this + 1); }
        const char* chars() const { return reinterpret_cast<const char*>(this + 1); }
    };

    static StringData* allocate(int capacity);
    void appendBytes(const char* bytes, int count);
    void grow(int needed);

    // Owned by this String alone. Constructors allocate even for an empty text, so the accessors
    // need no null test.
    StringData* _data;
};

} // namespace kw
