// Base of every hash table key: a stable hash code and an equality test against another key.
#pragma once

namespace kw {

class Hashable {
public:
    virtual int hashCode() const = 0;
    virtual bool equals(const Hashable* other) const = 0;
    virtual ~Hashable() = default;
};

} // namespace kw
