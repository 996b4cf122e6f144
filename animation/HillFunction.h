// Rise, plateau, fall: a smooth envelope from low up to high and back down, built from two Hermite
// cubics with flat ends. Clips fade in and out with it while they overlap.
#pragma once

#include "animation/CubicFunction.h"

namespace kw {
namespace wv {

// Delegates each time to one of three stretches, in order: a rising cubic, the constant high
// value, a falling cubic. evaluate() and derivative() choose the stretch with the same
// comparisons, so value and slope always come from the same one. Outside the overall domain both
// return false and leave the output untouched.
template <typename T>
class HillFunction : public Function<T> {
public:
    HillFunction(const T& low, const T& high, float riseStart, float riseEnd, float fallStart, float fallEnd)
        : _rise(new CubicFunction<T>()), _fall(new CubicFunction<T>()), _low(low), _high(high),
          _riseStart(riseStart), _riseEnd(riseEnd), _fallStart(fallStart), _fallEnd(fallEnd) {
        // Zero end slopes make this low + (high − low)·(3x² − 2x³); from 0 to 1, x = 0.5 gives
        // 0.75 − 0.25 = 0.5.
        _rise->setHermite(low, high, 0.0f, 0.0f);
        _rise->setDomain(riseStart, riseEnd);
        _fall->setHermite(high, low, 0.0f, 0.0f);
        _fall->setDomain(fallStart, fallEnd);
        this->setDomain(riseStart, fallEnd);
    }

    ~HillFunction() override {
        delete _rise;
        delete _fall;
    }

    // The destructor deletes both cubics, so a member-wise copy would delete them twice.
    HillFunction(const HillFunction&) = delete;
    HillFunction& operator=(const HillFunction&) = delete;

    bool evaluate(float t, T& out) override {
        if (!this->_domain.contains(t)) {
            return false;
        }
        // Strict, because the rising cubic has no value at its own end; riseEnd itself belongs to
        // the next stretch.
        if (t < _riseEnd) {
            return _rise->evaluate(t, out);
        }
        if (t < _fallStart) {
            out = _high;
            return true;
        }
        return _fall->evaluate(t, out);
    }

    bool derivative(float t, T& out) override {
        if (!this->_domain.contains(t)) {
            return false;
        }
        if (t < _riseEnd) {
            return _rise->derivative(t, out);
        }
        if (t < _fallStart) {
            out = 0.0f;
            return true;
        }
        return _fall->derivative(t, out);
    }

    float getRiseEnd() const { return _riseEnd; }
    float getFallStart() const { return _fallStart; }

private:
    CubicFunction<T>* _rise;
    CubicFunction<T>* _fall;
    T _low;
    T _high;
    float _riseStart;
    float _riseEnd;
    float _fallStart;
    float _fallEnd;
};

} // namespace wv
} // namespace kw
