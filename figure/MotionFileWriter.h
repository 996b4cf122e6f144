// Writes motion files for the content tools and the tests: named rotation and position tracks of timed keys,
// and records of other kinds that carry only a name. Keys are written in the order given.
#pragma once

#include "animation/Vector3f.h"
#include "foundation/Dar.h"
#include "foundation/String.h"

#include <cstdint>
#include <ostream>

namespace kw {
namespace wv {

class MotionFileWriter {
public:
    MotionFileWriter();
    ~MotionFileWriter();
    MotionFileWriter(const MotionFileWriter&) = delete;
    MotionFileWriter& operator=(const MotionFileWriter&) = delete;

    // Starts a track of kind 0 (rotation), 1 (position) or any other kind (a record without keys).
    void beginTrack(const char* name, int kind);
    // Keys for the newest track, in the file's own units: hundredths of a second, packed angles, inches. A key
    // that does not fit the track's kind is left out.
    void addRotationKey(unsigned time, uint32_t angles);
    void addPositionKey(unsigned time, float x, float y, float z);
    // The same from seconds, radians and model-space units.
    void addRotationKey(float seconds, float ax, float ay, float az);
    void addPositionKey(float seconds, const Vector3f& position);

    void write(std::ostream& out) const;
    bool write(const char* fileName) const;

    // Angles are taken modulo a full turn and rounded to the nearest step of the packed word.
    static uint32_t encodeAngles(float ax, float ay, float az);
    static unsigned encodeTime(float seconds);

private:
    struct Track {
        String name;
        int kind;
        Dar<unsigned> times;
        Dar<uint32_t> angles;
        Dar<float> positions; // x, y, z per key
    };

    Track& current();

    Dar<Track*> _tracks;
};

} // namespace wv
} // namespace kw
