// Anything that varies with time: bone rotations and positions, fade weights, the screen fade.
// A curve without a value at t says so by returning false and leaving the output alone.
#pragma once

#include "animation/Domain.h"

namespace kw {
namespace wv {

template <typename T>
class Function {
public:
    virtual ~Function() {}
    virtual bool evaluate(float t, T& out) = 0;
    // Rate of change per second, same contract as evaluate().
    virtual bool derivative(float t, T& out) = 0;

    Domain& getDomain() { return _domain; }
    const Domain& getDomain() const { return _domain; }
    void setDomain(float start, float end) { _domain = Domain(start, end); }

protected:
    Domain _domain;
};

} // namespace wv
} // namespace kw
