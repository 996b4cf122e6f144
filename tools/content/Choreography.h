// The dance clips of the figures: each clip is a pose as a function of time (joint angles and a shift of the
// hips), eased in and out of the neutral pose so that any clip flows into any other.
#pragma once

#include "animation/Vector3f.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kw {
namespace wv {
namespace tools {

struct JointAngles {
    float ax = 0, ay = 0, az = 0;  // radians, applied Z first, then Y, then X
};

struct Pose {
    std::map<std::string, JointAngles> joints;  // by bone name; missing joints rest
    Vector3f hipsOffset;                          // from the hips' rest position
};

struct ClipPlan {
    std::string name;      // the motion file's name, which is also the clip's name
    float duration;        // seconds
    float keyStep;         // seconds between keys
    float weight;          // relative play weight (0 for the preview clip)
    std::function<Pose(float t)> pose;
    // Track names that differ from the bone name (other naming conventions the alias table maps back).
    std::map<std::string, std::string> trackNames;
};

class Choreography {
public:
    // The bones every clip keys, so that no joint keeps a pose from the clip before.
    static const std::vector<std::string>& getAnimatedBones();

    // prefix goes before every clip name ("" for the default class); scale shrinks or widens the moves.
    static std::vector<ClipPlan> danceClips(const std::string& prefix, float scale);
    static ClipPlan previewClip(const std::string& prefix);
    // The subset by name (without prefix), for a class that dances fewer clips.
    static std::vector<ClipPlan> select(const std::vector<ClipPlan>& clips, const std::vector<std::string>& names,
                                        const std::string& prefix);
};

} // namespace tools
} // namespace wv
} // namespace kw
