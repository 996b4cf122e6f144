// Replays a stretch of another curve from a global start time, stretched in time and repeated a
// (possibly fractional) number of times. The inner curve belongs to an animation track, not to this.
#pragma once

#include "animation/Function.h"

#include <cmath>

namespace kw {
namespace wv {

template <typename T>
class AnimationFunction : public Function<T> {
public:
    AnimationFunction(Function<T>* function, float start, float timeScale, float innerStart, float innerEnd,
                      float repeats)
        : _function(function), _start(start), _timeScale(timeScale), _innerStart(innerStart),
          _innerEnd(innerEnd), _repeats(repeats) {
        this->setDomain(start, start + (innerEnd - innerStart) * timeScale * repeats);
    }

    bool evaluate(float t, T& out) override {
        if (!this->_domain.contains(t)) {
            return false;
        }
        float span = _innerEnd - _innerStart;
        float u = (t - _start) / (span * _timeScale);
        // The domain's last instant is excluded here, so a replay never wraps back to its first key.
        //    A zero span makes u NaN or infinite, which also fails this test.
        if (!(u < _repeats)) {
            return false;
        }
        float frac = u - std::trunc(u);
        return _function->evaluate(frac * span + _innerStart, out);
    }

    bool derivative(float, T&) override { return false; }

    Function<T>* getFunction() const { return _function; }

private:
    Function<T>* _function;
    float _start;
    float _timeScale;
    float _innerStart;
    float _innerEnd;
    float _repeats;
};

} // namespace wv
} // namespace kw
