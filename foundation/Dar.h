// Growable array. It never owns what pointer elements point to; its owner deletes those.
#pragma once

#include <cstring>
#include <type_traits>

namespace kw {

// Logs that an array is left holding storage it does not own (kept out of line so that this header stays small).
void warnBorrowedStorageKept();

template <typename T>
class Dar {
public:
    enum Flags { Borrowed = 2, Raw = 4 };

    Dar() : _count(0), _capacity(4), _flags(0), _data(new T[4]) {}

    // Wraps storage owned by someone else; the array never frees it and must not grow past it.
    Dar(T* storage, int count, int capacity) : _count(count), _capacity(capacity), _flags(Borrowed), _data(storage) {}

    Dar(const Dar& other) : _count(0), _capacity(0), _flags(0), _data(nullptr) { *this = other; }

    Dar& operator=(const Dar& other) {
        if (this != &other) {
            _count = 0;
            reserve(other._count);
            for (int i = 0; i < other._count; ++i) {
                _data[i] = other._data[i];
            }
            _count = other._count;
        }
        return *this;
    }

    ~Dar() {
        if (_flags & Borrowed) {
            warnBorrowedStorageKept();
            return;
        }
        delete[] _data;
    }

    int getCount() const { return _count; }
    int getCapacity() const { return _capacity; }
    T& operator[](int i) { return _data[i]; }
    const T& operator[](int i) const { return _data[i]; }
    T* getData() { return _data; }
    const T* getData() const { return _data; }

    // Elements of plain types may be moved with byte copies.
    void setRaw(bool raw) {
        static_assert(std::is_trivially_copyable<T>::value, "raw arrays hold plain elements only");
        _flags = raw ? (_flags | Raw) : (_flags & ~Raw);
    }

    void append(const T& v) {
        if (_count >= _capacity) {
            T copy(v); // v may live in this array
            reserve(_count + 1);
            _data[_count++] = copy;
            return;
        }
        _data[_count++] = v;
    }

    void reserve(int n) {
        if (n <= _capacity) {
            return;
        }
        long long doubled = _capacity < 1 ? 1 : _capacity;
        while (doubled < n) {
            doubled *= 2;
        }
        // Past 2^30 elements doubling would overflow; such a request gets exactly what it asked for.
        int capacity = doubled > 0x7fffffff ? n : static_cast<int>(doubled);
        T* storage = new T[capacity];
        if (_flags & Raw) {
            moveBytes(storage, _data, _count);
        } else {
            for (int i = 0; i < _count; ++i) {
                storage[i] = _data[i];
            }
        }
        if (!(_flags & Borrowed)) {
            delete[] _data;
        }
        _flags &= ~Borrowed;
        _data = storage;
        _capacity = capacity;
    }

    void setCount(int n) {
        reserve(n);
        _count = n;
    }

    void extend(int n) {
        reserve(_count + n);
        _count += n;
    }

    void remove(int i) {
        if (i != _count - 1) {
            if (_flags & Raw) {
                for (int j = i; j + 1 < _count; ++j) {
                    moveBytes(_data + j, _data + j + 1, 1);
                }
            } else {
                for (int j = i; j + 1 < _count; ++j) {
                    _data[j] = _data[j + 1];
                }
            }
        }
        --_count;
    }

    bool removeValue(const T& v) {
        for (int i = 0; i < _count; ++i) {
            if (_data[i] == v) {
                remove(i);
                return true;
            }
        }
        return false;
    }

    void swap(int i, int j) {
        T t = _data[i];
        _data[i] = _data[j];
        _data[j] = t;
    }

    void removeLast() {
        if (_count > 0) {
            --_count;
        }
    }

private:
    static void moveBytes(T* to, const T* from, int n) {
        if constexpr (std::is_trivially_copyable<T>::value) {
            std::memcpy(static_cast<void*>(to), static_cast<const void*>(from), sizeof(T) * n);
        } else {
            for (int i = 0; i < n; ++i) {
                to[i] = from[i];
            }
        }
    }

    int _count;
    int _capacity;
    int _flags;
    T* _data;
};

} // namespace kw
