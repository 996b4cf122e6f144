// Closed time interval on which a curve has values. The default is empty (start > end), so a curve
// whose domain was never set answers nothing.
#pragma once

namespace kw {
namespace wv {

class Domain {
public:
    Domain() : _start(1.0f), _end(-1.0f) {}
    Domain(float start, float end) : _start(start), _end(end) {}

    // Both ends included; written so that a NaN time is never inside.
    bool contains(float t) const { return _start <= t && t <= _end; }

    float getStart() const { return _start; }
    float getEnd() const { return _end; }
    void setEnd(float end) { _end = end; }

    void print(const char* label) const;

private:
    float _start;
    float _end;
};

} // namespace wv
} // namespace kw
