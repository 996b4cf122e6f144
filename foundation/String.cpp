/*
 * Keeps a text in one heap block, a StringData header with the characters and their terminator
 * right behind it. Setting and appending go through reserve() or grow(), which may move the text
 * to a larger block, so pointers and references into it last only until then. Edits set the cached
 * hash to 0, and hashCode() fills it in when next asked. Comparing two Strings relies on that
 * cache, so an edit that left the old hash in place would break equality.
 */
#include "foundation/String.h"

#include "foundation/Check.h"
#include "foundation/Format.h"

#include <cctype>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kw {

String::StringData* String::allocate(int capacity) {
    // The extra byte holds the terminator, which _capacity leaves out: capacity 5 stores up to 5
    // characters and asks for the header plus 6 bytes.
    auto* data = static_cast<StringData*>(std::malloc(sizeof(StringData) + capacity + 1));
    data->_hashCode = 0;
    data->_capacity = capacity;
    data->_length = 0;
    data->chars()[0] = '\0';
    return data;
}

String::String() : _data(allocate(0)) {}

String::String(const char* text) : _data(allocate(0)) { setText(text); }

String::String(const char* text, int start, int end) : _data(allocate(0)) { setText(text, start, end); }

String::String(const String& other) : _data(allocate(0)) { setText(other.getText(), 0, other.getLength()); }

String& String::operator=(const String& other) {
    if (this != &other) {
        setText(other.getText(), 0, other.getLength());
    }
    return *this;
}

String::~String() { std::free(_data); }

void String::setText(const char* text) { setText(text, 0, static_cast<int>(std::strlen(text))); }

void String::setText(const char* text, int start, int end) {
    failIf(end < start, "String::setText : startOffset(%d)>endOffset(%d)\n", start, end);
    // Keeps length from going negative should failIf() return: a reversed range gives an empty
    // text.
    if (end < start) {
        end = start;
    }
    int length = end - start;
    reserve(length);
    // text may point into this very String: such a piece is no longer than the capacity, so
    // reserve() keeps the block, and memmove copes with the overlap.
    std::memmove(_data->chars(), text + start, length);
    _data->chars()[length] = '\0';
    _data->_length = length;
    _data->_hashCode = 0;
}

int String::hashCode() const {
    if (_data->_hashCode != 0) {
        return static_cast<int>(_data->_hashCode);
    }
    unsigned h = 0;
    const char* p = _data->chars();
    for (int i = 0; i < _data->_length; ++i) {
        // Bytes count as signed whatever the compiler's char is, so 0xE9 adds -23. "ab" gives 97 *
        // 31 + 98 = 3105.
        h = h * 31u + static_cast<unsigned>(static_cast<int>(static_cast<signed char>(p[i])));
    }
    if (static_cast<int>(h) < 0) {
        h = 0u - h; // -2^31 stays -2^31
    }
    // 0 marks a hash not computed yet, so a real 0, as for an empty text, is stored as 1.
    if (h == 0) {
        h = 1;
    }
    _data->_hashCode = h;
    return static_cast<int>(h);
}

bool String::equals(const Hashable* other) const {
    if (other == nullptr || other->hashCode() != hashCode()) {
        return false;
    }
    // Another kind of Hashable may have an equal hash; the cast rejects it.
    const auto* text = dynamic_cast<const String*>(other);
    return text != nullptr && *this == *text;
}

char& String::operator[](int index) {
    failIf(index >= _data->_length, "String::operator[] : index>=_data->_length");
    _data->_hashCode = 0; // the caller may write through the reference
    return _data->chars()[index];
}

const char& String::operator[](int index) const {
    failIf(index >= _data->_length, "String::operator[] : index>=_data->_length");
    return _data->chars()[index];
}

bool String::operator==(const String& other) const {
    return hashCode() == other.hashCode() && _data->_length == other._data->_length &&
           std::memcmp(_data->chars(), other._data->chars(), _data->_length) == 0;
}

bool String::operator==(const char* text) const { return std::strcmp(_data->chars(), text) == 0; }

bool String::equalsIgnoreCase(const char* text) const {
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
    const char* p = _data->chars();
    int i = 0;
    for (; p[i] != '\0' && text[i] != '\0'; ++i) {
        if (upper(p[i]) != upper(text[i])) {
            return false;
        }
    }
    // Both must end together: "Ab" matches "aB", but against "abc" the loop stops at i = 2 with
    // 'c' still to come, so the answer is false.
    return i == _data->_length && text[i] == '\0';
}

bool String::contains(char c) const { return std::memchr(_data->chars(), c, _data->_length) != nullptr; }

bool String::find(const String& sub, int& start, int& end) const {
    // The range found is half-open: "ll" in "hello" gives start 2 and end 4. An empty sub matches
    // at 0; without a match start and end stay untouched.
    int n = sub.getLength();
    if (n > _data->_length) {
        return false;
    }
    for (int i = 0; i + n <= _data->_length; ++i) {
        if (std::memcmp(_data->chars() + i, sub.getText(), n) == 0) {
            start = i;
            end = i + n;
            return true;
        }
    }
    return false;
}

bool String::startsWith(const String& s) const {
    return s.getLength() <= _data->_length && std::memcmp(_data->chars(), s.getText(), s.getLength()) == 0;
}

bool String::endsWith(const String& s) const {
    int n = s.getLength();
    return n <= _data->_length && std::memcmp(_data->chars() + _data->_length - n, s.getText(), n) == 0;
}

bool String::copyTo(char* buffer, int size) const {
    if (_data->_length + 1 > size) {
        return false;
    }
    std::memcpy(buffer, _data->chars(), _data->_length + 1);
    return true;
}

void String::reserve(int n) {
    if (n <= _data->_capacity) {
        return;
    }
    StringData* block = allocate(n);
    block->_hashCode = _data->_hashCode;
    block->_length = _data->_length;
    std::memcpy(block->chars(), _data->chars(), _data->_length + 1);
    std::free(_data);
    _data = block;
}

void String::grow(int needed) {
    if (needed <= _data->_capacity) {
        return;
    }
    // Doubling keeps repeated one-character appends from copying the text each time. From capacity
    // 5 with 13 needed it goes to 10, then 20; capacity 0 starts at 1, as doubling 0 would never
    // end.
    long long capacity = _data->_capacity > 0 ? _data->_capacity : 1;
    while (capacity < needed) {
        capacity *= 2;
    }
    reserve(static_cast<int>(capacity));
}

void String::appendBytes(const char* bytes, int count) {
    grow(_data->_length + count);
    // bytes must not point into this String's own block, which grow() may just have freed.
    std::memcpy(_data->chars() + _data->_length, bytes, count);
    _data->_length += count;
    _data->chars()[_data->_length] = '\0';
    _data->_hashCode = 0;
}

void String::append(char c) { appendBytes(&c, 1); }

void String::append(const String& s) {
    if (&s == this) {
        // Appending a String to itself could read that freed block, hence the copy.
        String copy(s);
        appendBytes(copy.getText(), copy.getLength());
    } else {
        appendBytes(s.getText(), s.getLength());
    }
}

void String::toLowerCase() {
    char* p = _data->chars();
    for (int i = 0; i < _data->_length; ++i) {
        // tolower() is defined only for unsigned char values and EOF, so the cast is needed for
        // bytes above 127.
        p[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
    }
    _data->_hashCode = 0;
}

void String::trimLeading(char c, int max) {
    int n = 0;
    while (n < max && n < _data->_length && _data->chars()[n] == c) {
        ++n;
    }
    if (n > 0) {
        // The + 1 brings the terminator along.
        std::memmove(_data->chars(), _data->chars() + n, _data->_length - n + 1);
        _data->_length -= n;
        _data->_hashCode = 0;
    }
}

int String::trimTrailing(char c, int max) {
    int n = 0;
    while (n < max && n < _data->_length && _data->chars()[_data->_length - 1 - n] == c) {
        ++n;
    }
    if (n > 0) {
        _data->_length -= n;
        _data->chars()[_data->_length] = '\0';
        _data->_hashCode = 0;
    }
    return n;
}

void String::replace(char from, char to) {
    char* p = _data->chars();
    for (int i = 0; i < _data->_length; ++i) {
        if (p[i] == from) {
            p[i] = to;
        }
    }
    _data->_hashCode = 0;
}

void String::assignEscaped(const String& source) {
    // Built apart so that source may be this very String. The text a"b becomes a\"b.
    String result;
    result.reserve(source.getLength());
    for (int i = 0; i < source.getLength(); ++i) {
        char c = source.getText()[i];
        if (c == '"' || c == '\\') {
            result.append('\\');
        }
        result.append(c);
    }
    *this = result;
}

String String::escaped() const {
    String result;
    result.assignEscaped(*this);
    return result;
}

int String::format(const char* format, ...) {
    char buffer[FormatBufferSize];
    va_list args;
    va_start(args, format);
    // Formatting ends before setText() touches the block, so the String's own text may be among
    // the arguments.
    int n = formatInto(buffer, sizeof buffer, format, args);
    va_end(args);
    n = n < 0 ? 0 : n; // a failed format leaves the text empty
    setText(buffer, 0, n);
    return n;
}

// Reads as far as the text fits the number form and ignores the rest. out changes only if a digit
// was seen, so a caller's preset value survives an empty text or a lone "-".
void String::toFloat(float& out) const {
    const char* p = _data->chars();
    int n = _data->_length;
    if (n == 0) {
        return;
    }
    int i = 0;
    bool negative = false;
    if (p[0] == '+' || p[0] == '-') {
        negative = p[0] == '-';
        i = 1;
    }
    double value = 0.0;
    bool digits = false;
    for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
        value = value * 10.0 + (p[i] - '0');
        digits = true;
    }
    if (i < n && p[i] == '.') {
        ++i;
        double weight = static_cast<double>(0.1f);
        for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
            value += (p[i] - '0') * weight;
            weight *= 0.1;
            digits = true;
        }
        // An exponent is taken only after a decimal point and without a sign: "2.5e3" gives 2500.
        if (i < n && p[i] == 'e') {
            ++i;
            int exponent = 0;
            bool any = false;
            for (; i < n && p[i] >= '0' && p[i] <= '9'; ++i) {
                exponent = exponent * 10 + (p[i] - '0');
                any = true;
                // Capping at each digit also keeps a long run of digits from overflowing the int.
                if (exponent > 400) {
                    exponent = 400; // beyond any float anyway
                }
            }
            if (any) {
                value *= std::pow(10.0, exponent);
            }
        }
    }
    if (digits) {
        out = static_cast<float>(negative ? -value : value);
    }
}

} // namespace kw
