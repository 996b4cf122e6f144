/*
 * Collects tracks of timed keys in memory and writes them as the records MotionFileReader reads.
 * Keys go to the newest track, either in file units or through the overloads that first convert
 * seconds, radians and model units. Each track keeps its times and values in parallel lists, and
 * write() relies on these staying in step.
 */
#include "figure/MotionFileWriter.h"

#include "figure/MeshFileBytes.h"
#include "figure/MotionFileReader.h"

#include <cmath>
#include <fstream>

namespace kw {
namespace wv {

namespace {
const double Turn = 6.283185307179586;

// The angle as a step count of a turn divided into steps parts, in 0 .. steps - 1.
uint32_t angleSteps(float angle, int steps) {
    // A value that is not a number of turns (NaN, infinity) would make the conversion below undefined.
    if (!std::isfinite(angle)) {
        return 0;
    }
    // Rounds to the nearest step: a quarter turn in 2048 steps gives 512.
    double s = std::floor(static_cast<double>(angle) / Turn * steps + 0.5);
    // An angle just below a full turn may round up to steps itself, which would not fit its bit
    // field; the remainder makes it 0. fmod keeps the sign, so minus a quarter turn is still -512
    // here and becomes 1536 below.
    s = std::fmod(s, static_cast<double>(steps));
    if (s < 0) {
        s += steps;
    }
    return static_cast<uint32_t>(s);
}
} // namespace

MotionFileWriter::MotionFileWriter() {}

MotionFileWriter::~MotionFileWriter() {
    for (int i = 0; i < _tracks.getCount(); ++i) {
        delete _tracks[i];
    }
}

void MotionFileWriter::beginTrack(const char* name, int kind) {
    Track* track = new Track;
    track->name = name;
    track->kind = kind;
    _tracks.append(track);
}

// Without a beginTrack() the keys go into a nameless rotation track, so position keys need a track
// begun for them.
MotionFileWriter::Track& MotionFileWriter::current() {
    if (_tracks.getCount() == 0) {
        beginTrack("", MotionFileReader::Rotation);
    }
    return *_tracks[_tracks.getCount() - 1];
}

// A key of the other kind has no place in the track's record (write() pairs every time with a value of the
// track's own kind), so it is left out.
void MotionFileWriter::addRotationKey(unsigned time, uint32_t angles) {
    Track& track = current();
    if (track.kind != MotionFileReader::Rotation) {
        return;
    }
    track.times.append(time);
    track.angles.append(angles);
}

void MotionFileWriter::addPositionKey(unsigned time, float x, float y, float z) {
    Track& track = current();
    if (track.kind != MotionFileReader::Position) {
        return;
    }
    // One time goes with three floats, so key k has its position at 3 * k.
    track.times.append(time);
    track.positions.append(x);
    track.positions.append(y);
    track.positions.append(z);
}

void MotionFileWriter::addRotationKey(float seconds, float ax, float ay, float az) {
    addRotationKey(encodeTime(seconds), encodeAngles(ax, ay, az));
}

void MotionFileWriter::addPositionKey(float seconds, const Vector3f& position) {
    // The inverse of the factor in MotionFileReader::decodePosition(): 0.127 model units are
    // written as 10.
    const float inches = 1.0f / (0.0254f * 0.5f);
    addPositionKey(encodeTime(seconds), position.x * inches, position.y * inches, position.z * inches);
}

// No masks are needed, since angleSteps() stays below 2048 or 1024 and so each value fits its 11
// or 10 bits.
uint32_t MotionFileWriter::encodeAngles(float ax, float ay, float az) {
    return (angleSteps(ax, 2048) << 21) | (angleSteps(ay, 1024) << 11) | angleSteps(az, 2048);
}

unsigned MotionFileWriter::encodeTime(float seconds) {
    double hundredths = std::floor(static_cast<double>(seconds) * 100.0 + 0.5);
    if (!(hundredths >= 0)) { // also NaN
        return 0;
    }
    return hundredths > 65535.0 ? 65535u : static_cast<unsigned>(hundredths);
}

void MotionFileWriter::write(std::ostream& out) const {
    for (int i = 0; i < _tracks.getCount(); ++i) {
        const Track& track = *_tracks[i];
        MeshFileBytes::writeText(out, track.name);
        MeshFileBytes::writeS8(out, track.kind);
        // The reader expects the next track's name straight after such a kind, so even a key count
        // of 0 would put it out of step.
        if (track.kind != MotionFileReader::Rotation && track.kind != MotionFileReader::Position) {
            continue;
        }
        MeshFileBytes::writeU16(out, static_cast<unsigned>(track.times.getCount()));
        for (int k = 0; k < track.times.getCount(); ++k) {
            MeshFileBytes::writeU16(out, track.times[k]);
            if (track.kind == MotionFileReader::Rotation) {
                MeshFileBytes::writeU32(out, track.angles[k]);
            } else {
                MeshFileBytes::writeFloat(out, track.positions[3 * k]);
                MeshFileBytes::writeFloat(out, track.positions[3 * k + 1]);
                MeshFileBytes::writeFloat(out, track.positions[3 * k + 2]);
            }
        }
    }
}

bool MotionFileWriter::write(const char* fileName) const {
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    write(out);
    // Flushing first lets the result include errors that show up only when the buffer is written
    // out.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace wv
} // namespace kw
