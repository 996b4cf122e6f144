/*
 * Builds clips whose poses follow from bone index and key number alone, and binds caller-owned
 * arrays to the same bone names. The names formatted in both functions must stay identical, since
 * they are what tie a clip's tracks to the registered variables.
 */
#include "tests/support/BoneClips.h"

#include "animation/LinearFunction.h"
#include "animation/PiecewiseFunction.h"

namespace kw {
namespace test {

using wv::Animation;
using wv::LinearFunction;
using wv::PiecewiseFunction;

Animation* makeClip(const char* name, int bones, int keys) {
    Animation* clip = new Animation(name, static_cast<float>(keys - 1));
    for (int b = 0; b < bones; b++) {
        String bone;
        bone.format("bone%d", b);
        PiecewiseFunction<Quatf>* rotation = new PiecewiseFunction<Quatf>();
        PiecewiseFunction<Vector3f>* position = new PiecewiseFunction<Vector3f>();
        Quatf previous;
        // Each pass adds the segment from key k - 1 to key k, so 3 keys give segments 0-1 and 1-2
        // in a clip of length 2.
        for (int k = 1; k < keys; k++) {
            Quatf q;
            q.fromEuler(0.1f * k, 0.05f * b, -0.02f * k);
            rotation->append(new LinearFunction<Quatf>(k - 1.0f, previous, static_cast<float>(k), q));
            position->append(new LinearFunction<Vector3f>(k - 1.0f, Vector3f(k - 1.0f, 0, 0), static_cast<float>(k),
                                                          Vector3f(static_cast<float>(k), 0.5f, 0)));
            // The next segment starts at this rotation, which keeps the track continuous across
            // keys.
            previous = q;
        }
        rotation->buildSearchTree();
        position->buildSearchTree();
        clip->add(bone, rotation, true);
        clip->add(bone, position, true);
    }
    return clip;
}

void addBoneVariables(wv::AnimationSystem& system, const char* object, int bones, Quatf* rotations,
                      Vector3f* positions) {
    for (int i = 0; i < bones; i++) {
        String bone;
        bone.format("bone%d", i);
        system.addVariable(object, bone.getText(), &rotations[i]);
        system.addVariable(object, bone.getText(), &positions[i]);
    }
}

} // namespace test
} // namespace kw
