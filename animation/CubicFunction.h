// Cubic polynomial in normalised time x = (t + offset)·scale, defined for 0 ≤ x < 1. Used as the
// halves of fade envelopes and for the screen fade.
#pragma once

#include "animation/Function.h"

namespace kw {
namespace wv {

template <typename T>
class CubicFunction : public Function<T> {
public:
    // Coefficients stay unset: the owner always calls setCoefficients() or setHermite() first.
    CubicFunction() : _scale(1.0f), _offset(0.0f) {}

    // value = a·x³ + b·x² + c·x + d
    void setCoefficients(const T& a, const T& b, const T& c, const T& d) {
        _c3 = a;
        _c2 = b;
        _c1 = c;
        _c0 = d;
    }

    // From p0 at x = 0 to p1 at x = 1 with slopes m0 and m1 per unit of x.
    void setHermite(const T& p0, const T& p1, const T& m0, const T& m1) {
        setCoefficients(2.0f * (p0 - p1) + m0 + m1, 3.0f * (p1 - p0) - 2.0f * m0 - m1, m0, p0);
    }

    // Maps [start, end) onto x ∈ [0, 1).
    void setDomain(float start, float end) {
        Function<T>::setDomain(start, end);
        _offset = -start;
        _scale = 1.0f / (end - start);
    }

    bool evaluate(float t, T& out) override {
        float x = (t + _offset) * _scale;
        if (x < 0.0f || !(x < 1.0f)) {
            return false;
        }
        out = ((_c3 * x + _c2) * x + _c1) * x + _c0;
        return true;
    }

    bool derivative(float t, T& out) override {
        float x = (t + _offset) * _scale;
        if (x < 0.0f || !(x < 1.0f)) {
            return false;
        }
        out = ((3.0f * _c3 * x + 2.0f * _c2) * x + _c1) * _scale;
        return true;
    }

private:
    T _c0;
    T _c1;
    T _c2;
    T _c3;
    float _scale;
    float _offset;
};

} // namespace wv
} // namespace kw
