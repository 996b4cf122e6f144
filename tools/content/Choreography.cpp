// Angles are written for the figure's left side and mirrored for the right (the figure faces +z, its left is +x).
// Every clip is multiplied by an envelope that is zero with zero slope at both ends: clips start and end still in
// the neutral pose.
#include "tools/content/Choreography.h"

#include <cmath>

namespace kw {
namespace wv {
namespace tools {

namespace {

const float Pi = 3.14159265f;
float deg(float d) { return d * Pi / 180.0f; }

float smoothstep(float x) {
    x = x < 0 ? 0 : (x > 1 ? 1 : x);
    return x * x * (3 - 2 * x);
}

// 0 at both ends of the clip, 1 in between, with eased ramps.
float envelope(float t, float duration, float ramp = 0.6f) {
    return smoothstep(t / ramp) * smoothstep((duration - t) / ramp);
}

// A bell from start to start + width, peaking in the middle.
float bell(float t, float start, float width) {
    float x = (t - start) / width;
    if (x <= 0 || x >= 1) return 0;
    float s = std::sin(Pi * x);
    return s * s;
}

void setJoint(Pose& p, const std::string& bone, float ax, float ay, float az) {
    JointAngles& j = p.joints[bone];
    j.ax = ax;
    j.ay = ay;
    j.az = az;
}

// The left side as given, the right side mirrored through the figure's middle plane.
void setPair(Pose& p, const std::string& part, float ax, float ay, float az) {
    setJoint(p, "left" + part, ax, ay, az);
    setJoint(p, "right" + part, ax, -ay, -az);
}

void scalePose(Pose& p, float k) {
    for (auto& kv : p.joints) {
        kv.second.ax *= k;
        kv.second.ay *= k;
        kv.second.az *= k;
    }
    p.hipsOffset.scale(k);
}

ClipPlan clip(const std::string& name, float duration, float step, float weight, float scale,
              std::function<Pose(float, float)> body) {
    ClipPlan c;
    c.name = name;
    c.duration = duration;
    c.keyStep = step;
    c.weight = weight;
    c.pose = [=](float t) {
        Pose p = body(t, duration);
        scalePose(p, envelope(t, duration) * scale);
        return p;
    };
    return c;
}

Pose sway(float t, float) {
    Pose p;
    float s = std::sin(2 * Pi * t / 2.0f), late = std::sin(2 * Pi * (t - 0.25f) / 2.0f);
    setJoint(p, "hips", 0, 0, deg(7) * s);
    setJoint(p, "abdomen", 0, 0, deg(-4) * s);
    setJoint(p, "chest", 0, 0, deg(-5) * s);
    setJoint(p, "head", deg(5) * std::sin(2 * Pi * t), 0, deg(12) * late);
    setJoint(p, "leftUpperArm", deg(-10), 0, deg(25) + deg(18) * s);
    setJoint(p, "rightUpperArm", deg(-10), 0, -(deg(25) - deg(18) * s));
    setPair(p, "LowerArm", deg(-35), 0, 0);
    setPair(p, "UpperLeg", 0, 0, 0);
    setJoint(p, "leftUpperLeg", 0, 0, deg(-7) * s);
    setJoint(p, "rightUpperLeg", 0, 0, deg(-7) * s);
    p.hipsOffset = Vector3f(0.035f * s, -0.012f * std::fabs(s), 0);
    return p;
}

Pose bounce(float t, float) {
    Pose p;
    float b = 0.5f - 0.5f * std::cos(2 * Pi * 2.0f * t);
    float beat = std::sin(2 * Pi * 1.0f * t);
    // Knees bend forward and a little outward, like a frog's, so the bounce also shows from the front.
    setPair(p, "UpperLeg", deg(-28) * b, 0, deg(-14) * b);
    setPair(p, "LowerLeg", deg(50) * b, 0, deg(18) * b);
    setPair(p, "Foot", deg(-22) * b, 0, deg(-4) * b);
    setJoint(p, "hips", deg(4) * b, 0, 0);
    setJoint(p, "chest", deg(4) * b, 0, deg(3) * beat);
    setJoint(p, "head", deg(10) * b, 0, deg(-6) * beat);
    // Fists pump up and down with the beat, elbows out.
    setPair(p, "UpperArm", deg(-20) * b, 0, deg(45) + deg(20) * b);
    setPair(p, "LowerArm", deg(-30) * b, 0, deg(60) + deg(40) * b);
    p.hipsOffset = Vector3f(0, -0.045f * b, 0);
    return p;
}

Pose wave(float t, float duration) {
    Pose p;
    float w = std::sin(2 * Pi * 1.5f * t), other = std::sin(2 * Pi * 1.5f * t + Pi);
    // Elbows out at shoulder height, forearms up, hands waving in turn.
    setJoint(p, "leftUpperArm", 0, 0, deg(80));
    setJoint(p, "rightUpperArm", 0, 0, deg(-80));
    setJoint(p, "leftLowerArm", 0, 0, deg(75) + deg(20) * w);
    setJoint(p, "rightLowerArm", 0, 0, -(deg(75) + deg(20) * other));
    setJoint(p, "hips", 0, 0, deg(4) * std::sin(2 * Pi * 0.75f * t));
    setJoint(p, "head", 0, deg(10) * std::sin(2 * Pi * 0.75f * t), deg(-6) * std::sin(2 * Pi * 0.75f * t));
    setPair(p, "UpperLeg", 0, 0, deg(-3));
    p.hipsOffset = Vector3f(0, -0.01f * (0.5f - 0.5f * std::cos(2 * Pi * 3.0f * t)), 0);
    return p;
}

Pose twist(float t, float) {
    Pose p;
    float s = std::sin(2 * Pi * t / 1.25f);
    setJoint(p, "hips", 0, deg(25) * s, 0);
    setJoint(p, "abdomen", 0, deg(-15) * s, 0);
    setJoint(p, "chest", 0, deg(-22) * s, 0);
    setJoint(p, "head", 0, deg(8) * s, 0);
    setPair(p, "UpperLeg", deg(-18), 0, deg(-4));
    setJoint(p, "leftUpperLeg", deg(-18), deg(-25) * s, deg(-4));
    setJoint(p, "rightUpperLeg", deg(-18), deg(-25) * s, deg(4));
    setPair(p, "LowerLeg", deg(30), 0, 0);
    setPair(p, "Foot", deg(-12), 0, 0);
    setJoint(p, "leftUpperArm", deg(-25) * s, 0, deg(30));
    setJoint(p, "rightUpperArm", deg(25) * s, 0, deg(-30));
    setPair(p, "LowerArm", deg(-80), 0, 0);
    p.hipsOffset = Vector3f(0, -0.02f, 0);
    return p;
}

// Kicks peak at 17.5 %, 35 %, 50 %, 65 % and 80 % of the clip, left and right in turn.
const float KickPeaks[] = {1.05f, 2.1f, 3.0f, 3.9f, 4.8f};

Pose kick(float t, float) {
    Pose p;
    float l = 0, r = 0, lk = 0, rk = 0;
    for (int i = 0; i < 5; ++i) {
        float leg = bell(t, KickPeaks[i] - 0.4f, 0.8f);
        // The shin swings out a little after the thigh rises, like a real kick.
        float knee = bell(t, KickPeaks[i] - 0.55f, 0.7f);
        (i % 2 == 0 ? l : r) += leg;
        (i % 2 == 0 ? lk : rk) += knee;
    }
    setJoint(p, "leftUpperLeg", deg(-60) * l, 0, deg(30) * l);
    setJoint(p, "rightUpperLeg", deg(-60) * r, 0, deg(-30) * r);
    setJoint(p, "leftLowerLeg", deg(55) * lk, 0, 0);
    setJoint(p, "rightLowerLeg", deg(55) * rk, 0, 0);
    setJoint(p, "hips", deg(6) * (l + r), 0, deg(8) * (r - l));
    setJoint(p, "chest", deg(-4) * (l + r), 0, deg(-6) * (r - l));
    // Arms fly up on the side away from the kicking leg, for balance.
    setJoint(p, "leftUpperArm", deg(-20) * r, 0, deg(35) + deg(70) * r);
    setJoint(p, "rightUpperArm", deg(-20) * l, 0, -(deg(35) + deg(70) * l));
    setPair(p, "LowerArm", deg(-40), 0, 0);
    setJoint(p, "head", deg(-6) * (l + r), 0, deg(6) * (l - r));
    p.hipsOffset = Vector3f(0.02f * (r - l), 0.015f * (l + r), 0);
    return p;
}

// The whole turn, done while the envelope is fully open so that easing never unwinds it.
float spinTurn(float t, float duration) { return smoothstep((t - 0.6f) / (duration - 1.2f)); }

Pose spin(float t, float duration) {
    Pose p;
    float turn = spinTurn(t, duration);
    setPair(p, "UpperArm", 0, 0, deg(62));
    setPair(p, "LowerArm", deg(-20), 0, deg(8));
    setJoint(p, "head", deg(-8), 0, 0);
    setPair(p, "UpperLeg", deg(-8), 0, 0);
    setPair(p, "LowerLeg", deg(14), 0, 0);
    p.hipsOffset = Vector3f(0, 0.015f * std::sin(Pi * turn), 0);
    return p;
}

Pose shimmy(float t, float) {
    Pose p;
    float s = std::sin(2 * Pi * 3.0f * t), slow = std::sin(2 * Pi * 0.5f * t);
    setJoint(p, "chest", 0, deg(8) * s, deg(3) * slow);
    setJoint(p, "leftCollar", 0, 0, deg(10) * s);
    setJoint(p, "rightCollar", 0, 0, deg(10) * s);
    setPair(p, "UpperArm", deg(-20), 0, deg(40));
    setPair(p, "LowerArm", deg(-60), 0, deg(10) * s);
    setJoint(p, "hips", 0, deg(-6) * s, deg(5) * slow);
    setPair(p, "UpperLeg", deg(-10), 0, 0);
    setPair(p, "LowerLeg", deg(18), 0, 0);
    setJoint(p, "head", deg(4) * s, 0, deg(-8) * slow);
    p.hipsOffset = Vector3f(0.03f * slow, -0.015f, 0);
    return p;
}

Pose calm(float t, float) {
    Pose p;
    float s = std::sin(2 * Pi * t / 3.0f);
    setJoint(p, "head", 0, deg(4) * std::sin(2 * Pi * t / 6.0f), deg(6) * s);
    setJoint(p, "chest", 0, 0, deg(-1.5f) * s);
    setJoint(p, "leftUpperArm", 0, 0, deg(12) + deg(6) * s);
    setJoint(p, "rightUpperArm", 0, 0, -(deg(12) - deg(6) * s));
    setPair(p, "LowerArm", deg(-15), 0, 0);
    p.hipsOffset = Vector3f(0, 0.006f * std::sin(2 * Pi * t / 1.5f), 0);
    return p;
}

} // namespace

const std::vector<std::string>& Choreography::getAnimatedBones() {
    static const std::vector<std::string> bones = {
        "hips",          "abdomen",       "chest",         "neck",         "head",
        "leftCollar",    "leftUpperArm",  "leftLowerArm",  "rightCollar",  "rightUpperArm",
        "rightLowerArm", "leftUpperLeg",  "leftLowerLeg",  "rightUpperLeg", "rightLowerLeg",
        "leftFoot",      "rightFoot"};
    return bones;
}

std::vector<ClipPlan> Choreography::danceClips(const std::string& prefix, float scale) {
    std::vector<ClipPlan> clips;
    clips.push_back(clip(prefix + "sway.mot", 6.0f, 0.1f, 1.0f, scale, sway));
    clips.push_back(clip(prefix + "bounce.mot", 4.0f, 0.1f, 1.0f, scale, bounce));
    clips.push_back(clip(prefix + "wave.mot", 5.0f, 0.1f, 0.8f, scale, wave));
    clips.push_back(clip(prefix + "twist.mot", 5.0f, 0.1f, 0.8f, scale, twist));
    ClipPlan k = clip(prefix + "kick.mot", 6.0f, 0.1f, 0.6f, scale, kick);
    // Written with another naming convention; the alias table maps these back to the bones.
    k.trackNames = {{"leftUpperLeg", "Left Thigh"},   {"rightUpperLeg", "Right Thigh"},
                    {"leftLowerLeg", "left shin"},    {"rightLowerLeg", "rshin"},
                    {"leftUpperArm", "LeftShoulder"}, {"rightUpperArm", "rShldr"},
                    {"leftLowerArm", "lForeArm"},     {"rightLowerArm", "Right Elbow"}};
    clips.push_back(k);
    // A whole turn cannot be scaled down or eased away, only the arms and the hop around it.
    ClipPlan s = clip(prefix + "spin.mot", 5.0f, 0.1f, 0.5f, scale, spin);
    std::function<Pose(float)> moves = s.pose;
    float duration = s.duration;
    s.pose = [moves, duration](float t) {
        Pose p = moves(t);
        p.joints["hips"].ay = 2 * Pi * spinTurn(t, duration);
        return p;
    };
    clips.push_back(s);
    clips.push_back(clip(prefix + "shimmy.mot", 4.0f, 0.1f, 0.7f, scale, shimmy));
    return clips;
}

ClipPlan Choreography::previewClip(const std::string& prefix) {
    return clip(prefix + "preview.mot", 6.0f, 0.2f, 0.0f, 1.0f, calm);
}

std::vector<ClipPlan> Choreography::select(const std::vector<ClipPlan>& clips, const std::vector<std::string>& names,
                                           const std::string& prefix) {
    std::vector<ClipPlan> out;
    for (const std::string& n : names) {
        for (const ClipPlan& c : clips) {
            if (c.name == prefix + n) out.push_back(c);
        }
    }
    return out;
}

} // namespace tools
} // namespace wv
} // namespace kw
