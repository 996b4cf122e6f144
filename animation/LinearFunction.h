// Straight interpolation between two keys: positions linearly, rotations along the great arc. The
// pieces of a motion track's piecewise curve.
#pragma once

#include "animation/Function.h"
#include "animation/Quatf.h"
#include "animation/Vector3f.h"

namespace kw {
namespace wv {

template <typename T>
class LinearFunction : public Function<T> {
public:
    LinearFunction(float startTime, const T& startValue, float endTime, const T& endValue)
        : _startTime(startTime), _startValue(startValue), _endTime(endTime), _endValue(endValue),
          _invDuration(1.0f / (endTime - startTime)) {
        this->setDomain(startTime, endTime);
    }

    bool evaluate(float t, T& out) override {
        if (!this->_domain.contains(t)) {
            return false;
        }
        interpolate((t - _startTime) * _invDuration, out);
        return true;
    }

    bool derivative(float t, T& out) override;

    float getStartTime() const { return _startTime; }
    float getEndTime() const { return _endTime; }
    const T& getStartValue() const { return _startValue; }
    const T& getEndValue() const { return _endValue; }

private:
    void interpolate(float u, T& out) const;

    float _startTime;
    T _startValue;
    float _endTime;
    T _endValue;
    float _invDuration;
};

template <>
inline void LinearFunction<Vector3f>::interpolate(float u, Vector3f& out) const {
    out.sub(_endValue, _startValue);
    out.scale(u);
    out.add(_startValue);
}

template <>
inline bool LinearFunction<Vector3f>::derivative(float t, Vector3f& out) {
    if (!this->_domain.contains(t)) {
        return false;
    }
    out.sub(_endValue, _startValue);
    out.scale(_invDuration);
    return true;
}

template <>
inline void LinearFunction<Quatf>::interpolate(float u, Quatf& out) const {
    out.slerp(u, _startValue, _endValue);
}

// No angular rate is ever needed; the answer only says whether a value exists.
template <>
inline bool LinearFunction<Quatf>::derivative(float t, Quatf&) {
    return this->_domain.contains(t);
}

} // namespace wv
} // namespace kw
