// Reads a motion file (from a class archive or a plain file) into the tracks of an Animation: rotation keys
// with packed Euler angles and position keys in inches, both turned into piecewise-linear curves, and every
// track name normalised through the bone-name aliases so that clips of other naming conventions fit.
#pragma once

#include "animation/Quatf.h"
#include "animation/Vector3f.h"
#include "foundation/String.h"

#include <cstdint>
#include <istream>

namespace kw {
namespace wv {

class Animation;
class MeshFileBytes;

class MotionFileReader {
public:
    enum Kind { Rotation = 0, Position = 1 };

    // The bone name a track name stands for (letters compared without case); unknown names stay as they are.
    static void normalizeTrackName(String& name);

    // Bits 31-21: about X in 2048ths of a turn; 20-11: about Y in 1024ths; 10-0: about Z in 2048ths.
    static Quatf decodeRotation(uint32_t angles);
    static Vector3f decodePosition(float x, float y, float z);
    // Key times are hundredths of a second.
    static float decodeTime(unsigned time);

    // Adds every complete track of in to clip and sets the clip's length to the last key time of all tracks.
    // name only names the file in the diagnostics.
    static void read(std::istream& in, const char* name, Animation& clip);
    static void readRecords(MeshFileBytes& data, const char* name, Animation& clip);
};

} // namespace wv
} // namespace kw
