// A motion clip as a picture frame loads it, from a plain file and from a window of a class archive: both must
// give the same clip, whose length is a real key time, and the clip is then played on a small skeleton.
#include "animation/Animation.h"
#include "animation/AnimationSystem.h"
#include "archive/BoundedFileInputStream.h"
#include "figure/Bone.h"
#include "figure/MotionFileReader.h"
#include "tests/fuzz/FigureFixture.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using kw::Quatf;
using kw::String;
using kw::Vector3f;
using kw::wv::Animation;
using kw::wv::AnimationSystem;
using kw::wv::BoundedFileInputStream;
using kw::wv::Bone;
using kw::wv::FigureFixture;
using kw::wv::FuzzScratch;
using kw::wv::MotionFileReader;

namespace {

void fail(const char* what, const char* track) {
    std::fprintf(stderr, "MotionFileReaderFuzz: %s (track \"%s\")\n", what, track);
    std::abort();
}

// Bytes around the clip stand for the archive's other entries, which the window must not show.
const char before[] = "kw00\0\0\x80?";
const char after[] = "next entry";

std::string writeArchiveLike(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(before, before + sizeof before - 1);
    bytes.insert(bytes.end(), data, data + size);
    bytes.insert(bytes.end(), after, after + sizeof after - 1);
    return FuzzScratch::write("archive.pfa", bytes.data(), bytes.size());
}

template <typename T>
bool sameValue(kw::wv::Function<T>* a, kw::wv::Function<T>* b, float t) {
    T x, y;
    bool hasX = a->evaluate(t, x);
    bool hasY = b->evaluate(t, y);
    return hasX == hasY && (!hasX || std::memcmp(&x, &y, sizeof x) == 0);
}

// The same tracks for the skeleton's bones, with the same values at the same times.
void compareClips(Animation& a, Animation& b) {
    float lengthA = a.getLength();
    float lengthB = b.getLength();
    if (std::memcmp(&lengthA, &lengthB, sizeof(float)) != 0) {
        fail("the archive window gives another clip length", "");
    }
    for (const char* const* name = FigureFixture::getBoneNames(); *name != nullptr; name++) {
        kw::wv::Function<Quatf>* qa = a.getQuatfFunction(*name);
        kw::wv::Function<Quatf>* qb = b.getQuatfFunction(*name);
        kw::wv::Function<Vector3f>* pa = a.getVector3fFunction(*name);
        kw::wv::Function<Vector3f>* pb = b.getVector3fFunction(*name);
        if ((qa == nullptr) != (qb == nullptr) || (pa == nullptr) != (pb == nullptr)) {
            fail("the archive window gives other tracks", *name);
        }
        for (float t : {0.0f, 0.37f, 1.0f, a.getLength() * 0.5f, a.getLength()}) {
            if ((qa != nullptr && !sameValue(qa, qb, t)) || (pa != nullptr && !sameValue(pa, pb, t))) {
                fail("the archive window gives other key values", *name);
            }
        }
    }
}

// The clip bound to the figure and sampled across its length, as the scene's frames do.
void play(Animation& clip) {
    Bone* skeleton = FigureFixture::createSkeleton();
    {
        AnimationSystem system;
        skeleton->registerVariables(&system, "figure");
        system.addAnimation(&clip);
        float endTime = 0.0f;
        if (!system.bind("figure", clip.getName().getText(), 0.0f, 2.0f, nullptr, endTime)) {
            fail("a read clip cannot be bound", "");
        }
        for (float f : {0.0f, 0.1f, 0.45f, 0.5f, 0.9f, 1.0f, 1.7f}) {
            system.update(endTime * f);
            skeleton->updateTransforms();
        }
        system.update(endTime + 1.0f);
        if (system.getBindingCount() != 0) {
            fail("the clip is still bound after its end", "");
        }
    }
    delete skeleton;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzScratch::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Animation plain(String("dance"), 10.0f);
    {
        std::string path = FuzzScratch::write("motion.bin", data, size);
        std::ifstream file(path, std::ios::in | std::ios::binary);
        MotionFileReader::read(file, path.c_str(), plain);
    }
    // Key times are 16-bit hundredths of a second.
    float length = plain.getLength();
    if (!(length >= 0.0f && length <= 655.35f + 0.01f)) {
        fail("the clip length is no key time", "");
    }
    Animation windowed(String("dance"), 10.0f);
    {
        std::string path = writeArchiveLike(data, size);
        BoundedFileInputStream window(path.c_str(), static_cast<int>(sizeof before - 1), static_cast<int>(size));
        MotionFileReader::read(window, "archive entry", windowed);
    }
    compareClips(plain, windowed);
    play(plain);
    return 0;
}
