// Told when a clip bound by the animation system has played out and its binding is retired.
#pragma once

namespace kw {
namespace wv {

class AnimationListener {
public:
    virtual void animationEnded(const char* animationName, const char* entityName, float endTime) = 0;

protected:
    // Listeners are never deleted through this interface; implementers declare their own destructor.
    ~AnimationListener() {}
};

} // namespace wv
} // namespace kw
