// Clips for the animation engine's frame-update tests and benchmarks: every bone named "bone<i>" with one rotation
// and one position track, keys one second apart, so that any number of bones and keys can be asked for.
#pragma once

#include "animation/Animation.h"
#include "animation/AnimationSystem.h"

namespace kw {
namespace test {

// A new clip of keys - 1 seconds; the caller (or the animation system it is added to) owns it.
wv::Animation* makeClip(const char* name, int bones, int keys);

// Registers bone i's rotation and position (rotations[i], positions[i]) as the object's variables, for the first
// bones bones, under the names the clips above use.
void addBoneVariables(wv::AnimationSystem& system, const char* object, int bones, Quatf* rotations,
                      Vector3f* positions);

} // namespace test
} // namespace kw
