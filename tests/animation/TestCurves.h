// Small curves for the animation tests: a constant over a chosen domain that counts its destructions
// (ownership checks), and an identity curve that echoes the time it was asked about.
#pragma once

#include "animation/Function.h"

namespace kw {
namespace test {

template <typename T>
class ConstantCurve : public wv::Function<T> {
public:
    ConstantCurve(float start, float end, const T& value, int* deletions = nullptr)
        : _value(value), _deletions(deletions) {
        this->setDomain(start, end);
    }
    ~ConstantCurve() override {
        if (_deletions != nullptr) {
            ++*_deletions;
        }
    }
    bool evaluate(float t, T& out) override {
        if (!this->getDomain().contains(t)) {
            return false;
        }
        out = _value;
        return true;
    }
    bool derivative(float, T&) override { return false; }

private:
    T _value;
    int* _deletions;
};

// Value = the time asked for, inside its domain.
class EchoCurve : public wv::Function<float> {
public:
    EchoCurve(float start, float end) { setDomain(start, end); }
    bool evaluate(float t, float& out) override {
        if (!getDomain().contains(t)) {
            return false;
        }
        out = t;
        return true;
    }
    bool derivative(float, float&) override { return false; }
};

} // namespace test
} // namespace kw
