/*
 * Checks how a motion file becomes an Animation: packed angles, positions and times are decoded,
 * track names go through an alias table, and the keys of a track become a curve stored under the
 * bone's name. Whole files come from MotionFileWriter by way of bytesOf, or from hand-made bytes,
 * and readInto loads them into a clip. The clips are made with 10.0f, which no test expects as a
 * length, so a length the reader failed to set shows up. The last tests turn to the writer: its
 * units, its wrapping of angles and the keys it refuses.
 */
#include "figure/MotionFileReader.h"

#include "animation/Animation.h"
#include "animation/PiecewiseFunction.h"
#include "figure/MeshFileBytes.h"
#include "figure/MeshFileWriter.h"
#include "figure/MotionFileWriter.h"
#include "tests/figure/PictureFrameTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace kw {
namespace wv {
namespace {

using testing::FigureFileTest;

std::string bytesOf(const MotionFileWriter& writer) {
    std::ostringstream out;
    writer.write(out);
    return out.str();
}

void readInto(const std::string& bytes, Animation& clip) {
    std::istringstream in(bytes);
    // The reader puts this name in its messages about cut files.
    MotionFileReader::read(in, "dance", clip);
}

// q rotates v as q·(v, 0)·q⁻¹.
Vector3f rotate(const Quatf& q, const Vector3f& v) {
    // Negating the vector part gives the inverse of a unit quaternion only, so q must have length
    // 1. multiply() stores the product of its two arguments in the object it is called on, hence
    // the two temporaries.
    Quatf p(v.x, v.y, v.z, 0.0f), inverse(-q.x, -q.y, -q.z, q.w), t, r;
    t.multiply(q, p);
    r.multiply(t, inverse);
    return Vector3f(r.x, r.y, r.z);
}

void expectNear(const Vector3f& v, float x, float y, float z, float tolerance = 1e-5f) {
    EXPECT_NEAR(v.x, x, tolerance);
    EXPECT_NEAR(v.y, y, tolerance);
    EXPECT_NEAR(v.z, z, tolerance);
}

TEST(MotionFileReader, DecodesPackedEulerAngles) {
    Quatf identity = MotionFileReader::decodeRotation(0);
    EXPECT_EQ(identity.x, 0.0f);
    EXPECT_EQ(identity.y, 0.0f);
    EXPECT_EQ(identity.z, 0.0f);
    EXPECT_EQ(identity.w, 1.0f);

    // Bits 31-21 = 512 of 2048: a quarter turn about X.
    Quatf aboutX = MotionFileReader::decodeRotation(512u << 21);
    // A turn by an angle has the sine of half the angle on its axis and the cosine in w; for a
    // quarter turn both are sqrt(0.5).
    EXPECT_NEAR(aboutX.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(aboutX.w, std::sqrt(0.5f), 1e-6f);
    // Checks the direction as well as the amount: a positive turn about X takes +y to +z.
    expectNear(rotate(aboutX, Vector3f(0, 1, 0)), 0, 0, 1);
    // Bits 20-11 count 1024ths of a turn about Y, bits 10-0 2048ths about Z.
    expectNear(rotate(MotionFileReader::decodeRotation(256u << 11), Vector3f(0, 0, 1)), 1, 0, 0);
    expectNear(rotate(MotionFileReader::decodeRotation(512u), Vector3f(1, 0, 0)), 0, 1, 0);
    // Z is applied first, then Y, then X (fixed axes): (1, 0, 0) → (0, 1, 0) → stays → (0, 0, 1).
    expectNear(rotate(MotionFileReader::decodeRotation((512u << 21) | (256u << 11) | 512u), Vector3f(1, 0, 0)), 0,
               0, 1);
    // All bits of each field reach their own angle: 2047/2048 of a turn about X is almost none.
    Quatf almost = MotionFileReader::decodeRotation(0x7ffu << 21);
    // Half of 2047/2048 of a turn is just short of 180 degrees, so w may be close to -1. q and -q
    // are the same rotation, hence fabs.
    EXPECT_NEAR(std::fabs(almost.w), 1.0f, 1e-4f);
}

TEST(MotionFileReader, ScalesPositionsAndTimes) {
    // One file unit is 0.0127 model units, so 100 gives 1.27 and -10 gives -0.127. The axes keep
    // their order here, unlike those of mesh vertices.
    expectNear(MotionFileReader::decodePosition(100.0f, 0.0f, 0.0f), 1.27f, 0.0f, 0.0f);
    expectNear(MotionFileReader::decodePosition(0.0f, -10.0f, 20.0f), 0.0f, -0.127f, 0.254f);
    // File times count hundredths of a second.
    EXPECT_FLOAT_EQ(MotionFileReader::decodeTime(250), 2.5f);
    EXPECT_EQ(MotionFileReader::decodeTime(0), 0.0f);
}

TEST(MotionFileReader, NormalizesTrackNamesThroughTheAliases) {
    // Each pair is a spelling from a file and the bone name wanted for it. The side can decide the
    // bone: "RIGHTHIP" is an upper leg, while a bare "hip" is the hips.
    const char* cases[][2] = {
        {"Left Thigh", "leftUpperLeg"},  {"LeftThigh", "leftUpperLeg"}, {"lthigh", "leftUpperLeg"},
        {"RIGHTHIP", "rightUpperLeg"},   {"hip", "hips"},               {"Hips", "hips"},
        {"HEAD", "head"},                {"Neck", "neck"},              {"chest", "chest"},
        {"Abdomen", "abdomen"},          {"left knee", "leftLowerLeg"}, {"rshin", "rightLowerLeg"},
        {"lShldr", "leftUpperArm"},      {"right shoulder", "rightUpperArm"},
        {"LeftForeArm", "leftLowerArm"}, {"rforearm", "rightLowerArm"}, {"left collar", "leftCollar"},
        {"RightCollar", "rightCollar"},  {"leftUpperLeg", "leftUpperLeg"},
        // Not in the table: unchanged, also when only a blank or a letter differs.
        {"left  thigh", "left  thigh"},  {"tail", "tail"},              {"heads", "heads"},
        {"", ""},
    };
    for (const auto& c : cases) {
        String name(c[0]);
        // Changes the string in place.
        MotionFileReader::normalizeTrackName(name);
        EXPECT_STREQ(name.getText(), c[1]) << c[0];
    }
}

TEST(MotionFileReader, BuildsCurvesThroughTheKeysAndTakesTheLastKeyTimeAsLength) {
    MotionFileWriter writer;
    writer.beginTrack("Left Thigh", MotionFileReader::Rotation);
    // The thigh rests at 0 s, reaches a quarter turn about X at 1 s and is back at 2.5 s.
    writer.addRotationKey(0u, 0u);
    writer.addRotationKey(100u, 512u << 21);
    writer.addRotationKey(250u, 0u);
    writer.beginTrack("hip", MotionFileReader::Position);
    writer.addPositionKey(50u, 0.0f, 0.0f, 0.0f);
    writer.addPositionKey(300u, 100.0f, 0.0f, -100.0f);
    Animation clip("dance", 10.0f);
    readInto(bytesOf(writer), clip);

    // The latest key of the whole file counts, here the 300 of the hips, though the thigh ends at
    // 2.5 s.
    EXPECT_FLOAT_EQ(clip.getLength(), 3.0f);
    Function<Quatf>* thigh = clip.getQuatfFunction("leftUpperLeg");
    ASSERT_NE(thigh, nullptr);
    // The track is filed under the normalised name, so the spelling in the file no longer finds
    // it.
    EXPECT_EQ(clip.getQuatfFunction("Left Thigh"), nullptr);
    EXPECT_FLOAT_EQ(thigh->getDomain().getStart(), 0.0f);
    EXPECT_FLOAT_EQ(thigh->getDomain().getEnd(), 2.5f);
    Quatf q;
    ASSERT_TRUE(thigh->evaluate(1.0f, q));
    EXPECT_NEAR(q.x, std::sqrt(0.5f), 1e-5f);
    ASSERT_TRUE(thigh->evaluate(0.5f, q)); // halfway to the quarter turn: an eighth
    // An eighth of a turn is pi / 4, and x is the sine of half of that, 0.3827. Averaging the two
    // keys without normalising would give 0.3536.
    EXPECT_NEAR(q.x, std::sin(3.14159265f / 8), 1e-5f);
    // 2.6 s is inside the clip but after this track's last key: a curve has no value outside its
    // own domain.
    EXPECT_FALSE(thigh->evaluate(2.6f, q));

    Function<Vector3f>* hips = clip.getVector3fFunction("hips");
    ASSERT_NE(hips, nullptr);
    EXPECT_EQ(clip.getQuatfFunction("hips"), nullptr);
    Vector3f p;
    ASSERT_TRUE(hips->evaluate(3.0f, p));
    expectNear(p, 1.27f, 0.0f, -1.27f); // axes are not exchanged
    EXPECT_FALSE(hips->evaluate(0.25f, p)); // before the track's first key
}

class MotionFileReaderRecords : public FigureFileTest {};

TEST_F(MotionFileReaderRecords, OtherKindsAreANameAndAKindOnly) {
    MotionFileWriter writer;
    // A kind that is neither Rotation nor Position is followed at once by the next track. A reader
    // that expected a key count here would take it from the next name and lose the neck track.
    writer.beginTrack("marker", 2);
    writer.beginTrack("also", -1);
    writer.beginTrack("neck", MotionFileReader::Rotation);
    writer.addRotationKey(0u, 0u);
    writer.addRotationKey(120u, 512u);
    Animation clip("dance", 10.0f);
    readInto(bytesOf(writer), clip);
    EXPECT_NE(clip.getQuatfFunction("neck"), nullptr);
    EXPECT_EQ(clip.getQuatfFunction("marker"), nullptr);
    EXPECT_EQ(clip.getVector3fFunction("marker"), nullptr);
    EXPECT_FLOAT_EQ(clip.getLength(), 1.2f);
    // Such tracks are passed over silently.
    EXPECT_EQ(log(), "");
}

TEST_F(MotionFileReaderRecords, EmptyFileGivesALengthOfZero) {
    Animation clip("dance", 10.0f);
    readInto("", clip);
    // The length is set even when there are no tracks, so the clip does not keep its 10.0f.
    EXPECT_EQ(clip.getLength(), 0.0f);
    EXPECT_EQ(log(), "");
}

TEST_F(MotionFileReaderRecords, DuplicateTrackKeepsTheFirstAndSingleKeyTrackHasNoValue) {
    MotionFileWriter writer;
    writer.beginTrack("head", MotionFileReader::Rotation);
    writer.addRotationKey(0u, 0u);
    writer.addRotationKey(100u, 512u << 21);
    writer.beginTrack("HEAD", MotionFileReader::Rotation); // the same bone after normalising
    writer.addRotationKey(0u, 512u);
    writer.addRotationKey(400u, 512u);
    writer.beginTrack("chest", MotionFileReader::Position);
    writer.addPositionKey(700u, 1.0f, 2.0f, 3.0f);
    Animation clip("dance", 10.0f);
    readInto(bytesOf(writer), clip);

    // The clip refuses a second track of the same name, and the reader logs that and goes on to
    // the next track.
    EXPECT_TRUE(logged("Animation::add()  couldn't add quatf track \"head\"\n"));
    Quatf q;
    ASSERT_TRUE(clip.getQuatfFunction("head")->evaluate(1.0f, q));
    // The discarded track turns about Z and would give x = 0 here, so x tells the two apart.
    EXPECT_NEAR(q.x, std::sqrt(0.5f), 1e-5f); // the first track's key
    // A piece spans two keys, so a single key makes none. The empty curve is still added to the
    // clip, but evaluate() returns false even at the key's own time.
    EXPECT_TRUE(logged("PiecewiseFunction::buildSearchTree()  called with _pieces.getCount() <= 0\n"));
    Vector3f p;
    ASSERT_NE(clip.getVector3fFunction("chest"), nullptr);
    EXPECT_FALSE(clip.getVector3fFunction("chest")->evaluate(7.0f, p));
    // Every key counts towards the length, the discarded track's and the single key's too.
    EXPECT_FLOAT_EQ(clip.getLength(), 7.0f);
}

TEST_F(MotionFileReaderRecords, FileCutAnywhereKeepsTheCompleteTracks) {
    MotionFileWriter writer;
    writer.beginTrack("neck", MotionFileReader::Rotation);
    writer.addRotationKey(0u, 0u);
    writer.addRotationKey(100u, 512u);
    writer.beginTrack("hips", MotionFileReader::Position);
    writer.addPositionKey(0u, 0.0f, 0.0f, 0.0f);
    writer.addPositionKey(200u, 1.0f, 1.0f, 1.0f);
    std::string bytes = bytesOf(writer);
    // Name 1 + 4, kind 1, key count 2, then two rotation keys of 6 bytes, each a 16-bit time and a
    // 32-bit angle word: 20 bytes.
    const size_t neckEnd = 1 + 4 + 1 + 2 + 2 * 6;
    // Zero bytes would be an empty file, which logs nothing, and the full size would complete the
    // hips track, so both ends are left out.
    for (size_t n = 1; n < bytes.size(); ++n) {
        clearLog();
        Animation clip("dance", 10.0f);
        readInto(bytes.substr(0, n), clip);
        EXPECT_EQ(clip.getQuatfFunction("neck") != nullptr, n >= neckEnd) << "cut at " << n;
        EXPECT_EQ(clip.getVector3fFunction("hips"), nullptr) << "cut at " << n;
        // Once neck is whole its last key, 100, gives 1.0; the hips key at 200 is incomplete at
        // every cut.
        EXPECT_FLOAT_EQ(clip.getLength(), n >= neckEnd ? 1.0f : 0.0f) << "cut at " << n;
        // A cut at byte 20 falls between the tracks and looks like a well-formed file with one of
        // them.
        if (n != neckEnd) {
            EXPECT_TRUE(logged("MotionFileReader::read()  \"dance\" ends inside track")) << "cut at " << n;
        }
    }
}

TEST_F(MotionFileReaderRecords, KeyCountBeyondTheDataIsRefused) {
    // "head", rotation, 65535 keys, one key's worth of bytes.
    std::string bytes("\x04head\x00\xff\xff\x00\x00\x00\x00\x00\x00", 14);
    Animation clip("dance", 10.0f);
    // 65535 keys of 6 bytes need 393210 bytes and six are left. The whole track is dropped,
    // including the one key that could be read. The explicit length 14 is needed above because the
    // string contains zero bytes.
    readInto(bytes, clip);
    EXPECT_EQ(clip.getQuatfFunction("head"), nullptr);
    EXPECT_TRUE(logged("ends inside track \"head\""));
    EXPECT_EQ(clip.getLength(), 0.0f);
}

// Keys out of order must not make pieces of no or negative duration, whose values would be NaN.
TEST_F(MotionFileReaderRecords, KeysThatDoNotAdvanceAddNoPiece) {
    MotionFileWriter writer;
    writer.beginTrack("neck", MotionFileReader::Rotation);
    writer.addRotationKey(0u, 0u);
    writer.addRotationKey(100u, 0u);
    writer.addRotationKey(100u, 512u << 21); // a jump to a quarter turn at 1 s
    writer.addRotationKey(200u, 512u << 21);
    writer.beginTrack("hips", MotionFileReader::Position);
    writer.addPositionKey(0u, 0.0f, 0.0f, 0.0f);
    writer.addPositionKey(0u, 100.0f, 0.0f, 0.0f);
    Animation clip("dance", 10.0f);
    readInto(bytesOf(writer), clip);
    Quatf q;
    // 1.0 is the critical time, where two keys coincide. After the loop q still holds the value
    // for 2.0, which the check below it uses.
    for (float t : {0.5f, 1.0f, 1.5f, 2.0f}) {
        ASSERT_TRUE(clip.getQuatfFunction("neck")->evaluate(t, q)) << t;
        EXPECT_FALSE(std::isnan(q.x) || std::isnan(q.w)) << t;
    }
    EXPECT_NEAR(q.x, std::sqrt(0.5f), 1e-5f);
    Vector3f p;
    EXPECT_FALSE(clip.getVector3fFunction("hips")->evaluate(0.0f, p)); // no piece at all
    EXPECT_FLOAT_EQ(clip.getLength(), 2.0f);
}

TEST(MotionFileWriter, EncodesSecondsRadiansAndModelUnits) {
    EXPECT_EQ(MotionFileWriter::encodeAngles(0.0f, 0.0f, 0.0f), 0u);
    // A quarter turn is 0.25 * 2048 = 512 in the X field.
    EXPECT_EQ(MotionFileWriter::encodeAngles(1.5707964f, 0.0f, 0.0f), 512u << 21);
    // -90 degrees is the same as 270, and 0.75 * 1024 = 768 in the Y field.
    EXPECT_EQ(MotionFileWriter::encodeAngles(0.0f, -1.5707964f, 0.0f), 768u << 11); // negative wraps around
    // A full turn would be 2048, one more than the 11 bits of the Z field hold; it must wrap to 0
    // and not spill into the Y field above.
    EXPECT_EQ(MotionFileWriter::encodeAngles(0.0f, 0.0f, 6.2831853f), 0u);
    EXPECT_EQ(MotionFileWriter::encodeTime(2.5f), 250u);
    MotionFileWriter writer;
    writer.beginTrack("hips", MotionFileReader::Position);
    // This overload takes seconds and model units, and 1.27 / 0.0127 = 100 is what the file must
    // contain.
    writer.addPositionKey(0.0f, Vector3f(1.27f, 0.0f, 0.0f));
    std::string bytes = bytesOf(writer);
    MeshFileBytes data;
    data.append(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    unsigned u;
    int kind;
    String name;
    float x;
    // Walks the record in file order and stops at the first failure. u is reused: it is the name's
    // length, then the key count, then the key's time.
    ASSERT_TRUE(data.readU8(u) && data.readText(static_cast<int>(u), name) && data.readS8(kind) && data.readU16(u) &&
                data.readU16(u) && data.readFloat(x));
    EXPECT_NEAR(x, 100.0f, 1e-4f);
}

TEST(MotionFileWriter, KeysOfTheWrongKindAndNonNumbersStayOutOfTheFile) {
    const float nan = std::nanf("");
    const float inf = std::numeric_limits<float>::infinity();
    // Casting NaN or infinity to an integer is undefined in C++, so the encoder has to catch them
    // before the cast; they are written as 0.
    EXPECT_EQ(MotionFileWriter::encodeAngles(nan, inf, -inf), 0u);
    EXPECT_EQ(MotionFileWriter::encodeTime(nan), 0u);
    int x = 1, y = 1, z = 1;
    MeshFileWriter::toFileVertex(Vector3f(nan, 0.0f, 0.0f), x, y, z);
    // x started at 1, so the 0 was really stored.
    EXPECT_EQ(x, 0);

    // A position key on a rotation track (and the reverse) used to make write() read past the key values.
    MotionFileWriter writer;
    writer.beginTrack("neck", MotionFileReader::Rotation);
    writer.addRotationKey(0u, 0u);
    writer.addPositionKey(100u, 1.0f, 2.0f, 3.0f);
    writer.addRotationKey(200u, 512u << 21);
    writer.beginTrack("hips", MotionFileReader::Position);
    writer.addPositionKey(0u, 0.0f, 0.0f, 0.0f);
    writer.addRotationKey(300u, 7u);
    Animation clip("dance", 10.0f);
    readInto(bytesOf(writer), clip);
    Function<Quatf>* neck = clip.getQuatfFunction("neck");
    ASSERT_NE(neck, nullptr);
    EXPECT_FLOAT_EQ(neck->getDomain().getStart(), 0.0f);
    EXPECT_FLOAT_EQ(neck->getDomain().getEnd(), 2.0f);
    // Two keys make one piece; a key taken in at 1 s would make it two. The cast relies on the
    // reader building its curves as PiecewiseFunction, as nothing checks the type at run time.
    EXPECT_EQ(static_cast<PiecewiseFunction<Quatf>*>(neck)->getCount(), 1); // no key at 1 s
    ASSERT_NE(clip.getVector3fFunction("hips"), nullptr);
    EXPECT_FLOAT_EQ(clip.getLength(), 2.0f); // the stray key at 3 s is not in the hips track
}

} // namespace
} // namespace wv
} // namespace kw
