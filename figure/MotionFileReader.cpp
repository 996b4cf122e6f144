#include "figure/MotionFileReader.h"

#include "animation/Animation.h"
#include "animation/LinearFunction.h"
#include "animation/PiecewiseFunction.h"
#include "figure/MeshFileBytes.h"
#include "foundation/Util.h"

namespace kw {
namespace wv {

namespace {
struct Alias {
    const char* names[7]; // null-terminated
    const char* bone;
};

const Alias Aliases[] = {
    {{"head", nullptr}, "head"},
    {{"neck", nullptr}, "neck"},
    {{"chest", nullptr}, "chest"},
    {{"abdomen", nullptr}, "abdomen"},
    {{"hips", "hip", nullptr}, "hips"},
    {{"lefthip", "leftupleg", "leftthigh", "left thigh", "lthigh", nullptr}, "leftUpperLeg"},
    {{"righthip", "rightupleg", "rightthigh", "right thigh", "rthigh", nullptr}, "rightUpperLeg"},
    {{"leftlowleg", "left shin", "leftshin", "lshin", "leftknee", "left knee", nullptr}, "leftLowerLeg"},
    {{"rightlowleg", "right shin", "rightshin", "rshin", "rightknee", "right knee", nullptr}, "rightLowerLeg"},
    {{"leftshoulder", "left shoulder", "leftuparm", "lshldr", nullptr}, "leftUpperArm"},
    {{"rightshoulder", "right shoulder", "rightuparm", "rshldr", nullptr}, "rightUpperArm"},
    {{"leftelbow", "left elbow", "leftforearm", "left forearm", "leftlowarm", "lforearm", nullptr}, "leftLowerArm"},
    {{"rightelbow", "right elbow", "rightforearm", "right forearm", "rightlowarm", "rforearm", nullptr},
     "rightLowerArm"},
    {{"leftcollar", "left collar", nullptr}, "leftCollar"},
    {{"rightcollar", "right collar", nullptr}, "rightCollar"},
};

const int RotationKeyBytes = 2 + 4;
const int PositionKeyBytes = 2 + 3 * 4;

void logCutShort(const char* name, const String& trackName) {
    Util::printf("MotionFileReader::read()  \"%s\" ends inside track \"%s\"; keeping the tracks before it\n", name,
                 trackName.getText());
}

// K keys of keyBytes each, checked against the data that is really left before any curve is built.
bool readKeyCount(MeshFileBytes& data, int keyBytes, unsigned& count) {
    return data.readU16(count) && static_cast<long long>(count) * keyBytes <= data.getRemaining();
}

// One track's keys (a time, then the value that readValue reads and decodes) as a piecewise-linear curve added to
// the clip. False when the file ends inside the track; nothing of the track is kept then.
template <typename T, typename ReadValue>
bool readTrack(MeshFileBytes& data, int keyBytes, ReadValue readValue, const String& trackName, Animation& clip,
               float& maxTime) {
    unsigned count = 0;
    if (!readKeyCount(data, keyBytes, count)) {
        return false;
    }
    PiecewiseFunction<T>* curve = new PiecewiseFunction<T>;
    float previousTime = 0.0f;
    T previous;
    for (unsigned k = 0; k < count; ++k) {
        unsigned time = 0;
        data.readU16(time); // the key count has been checked against the data: these reads cannot fail
        T value = readValue(data);
        float t = MotionFileReader::decodeTime(time);
        maxTime = t > maxTime ? t : maxTime;
        // A key that does not come after the one before adds no piece: a piece of no duration would divide by
        // zero and turn the bone into NaNs. It still starts the next piece, so that equal times make a jump.
        if (k > 0 && t > previousTime) {
            curve->append(new LinearFunction<T>(previousTime, previous, t, value));
        }
        previousTime = t;
        previous = value;
    }
    curve->buildSearchTree();
    // A second track for the same bone leaves the first in place.
    if (!clip.add(trackName, curve, true)) {
        delete curve;
    }
    return true;
}

Quatf readRotationKey(MeshFileBytes& data) {
    uint32_t angles = 0;
    data.readU32(angles);
    return MotionFileReader::decodeRotation(angles);
}

Vector3f readPositionKey(MeshFileBytes& data) {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    data.readFloat(x);
    data.readFloat(y);
    data.readFloat(z);
    return MotionFileReader::decodePosition(x, y, z);
}
} // namespace

void MotionFileReader::normalizeTrackName(String& name) {
    for (const Alias& alias : Aliases) {
        for (int i = 0; alias.names[i] != nullptr; ++i) {
            if (name.equalsIgnoreCase(alias.names[i])) {
                name.setText(alias.bone);
                return;
            }
        }
    }
}

Quatf MotionFileReader::decodeRotation(uint32_t angles) {
    const float eighth = 0.0030679617f; // 2π / 2048
    const float quarter = 0.0061359233f; // 2π / 1024
    float ax = static_cast<float>((angles >> 21) & 0x7ff) * eighth;
    float ay = static_cast<float>((angles >> 11) & 0x3ff) * quarter;
    float az = static_cast<float>(angles & 0x7ff) * eighth;
    Quatf q;
    q.fromEuler(ax, ay, az);
    return q;
}

Vector3f MotionFileReader::decodePosition(float x, float y, float z) {
    const float inch = 0.0254f;
    const float half = 0.5f;
    return Vector3f(x * inch * half, y * inch * half, z * inch * half);
}

float MotionFileReader::decodeTime(unsigned time) { return static_cast<float>(time) * 0.01f; }

void MotionFileReader::read(std::istream& in, const char* name, Animation& clip) {
    MeshFileBytes data;
    data.readFrom(in);
    readRecords(data, name, clip);
}

void MotionFileReader::readRecords(MeshFileBytes& data, const char* name, Animation& clip) {
    float maxTime = 0.0f;
    while (!data.atEnd()) {
        unsigned nameLength = 0;
        String trackName;
        int kind = 0;
        if (!(data.readU8(nameLength) && data.readText(static_cast<int>(nameLength), trackName) && data.readS8(kind))) {
            logCutShort(name, trackName);
            break;
        }
        normalizeTrackName(trackName);
        // Tracks of other kinds are a name and a kind only.
        bool complete = true;
        if (kind == Rotation) {
            complete = readTrack<Quatf>(data, RotationKeyBytes, readRotationKey, trackName, clip, maxTime);
        } else if (kind == Position) {
            complete = readTrack<Vector3f>(data, PositionKeyBytes, readPositionKey, trackName, clip, maxTime);
        }
        if (!complete) {
            logCutShort(name, trackName);
            break;
        }
    }
    clip.setLength(maxTime);
}

} // namespace wv
} // namespace kw
