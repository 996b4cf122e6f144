// A whole picture frame class as the screensaver loads and plays it: a skeleton file, a mesh file and a motion
// clip from one input (each a length-prefixed part), loaded through the description and played for a while.
// Drawing needs OpenGL and is left out; the class binds no pictures, so no texture is made either.
#include "animation/AnimationSystem.h"
#include "description/PictureFrameDescription.h"
#include "figure/PictureFrame.h"
#include "foundation/Clock.h"
#include "foundation/Util.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <string>

using kw::Clock;
using kw::String;
using kw::Util;
using kw::wv::AnimationSystem;
using kw::Color;
using kw::wv::FuzzScratch;
using kw::wv::PictureFrame;
using kw::wv::PictureFrameDescription;
using kw::wv::SkinningPasses;
using kw::wv::takePart;

namespace {

std::string writePart(const char* name, const std::string& bytes) {
    return FuzzScratch::write(name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void play(PictureFrame& frame) {
    for (unsigned ms : {1000u, 1020u, 1500u, 4000u, 9000u, 30000u, 700000u}) {
        Clock::setTestTime(ms);
        frame.update(Clock::getSeconds(), SkinningPasses::fastest());
    }
    const unsigned char gold[4] = {255, 200, 0, 255};
    frame.setMaterialColor(String("face"), gold);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzScratch::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The class names its files as a class file does, by their names in its folder.
    writePart("figure.skl", takePart(data, size));
    writePart("figure.msh", takePart(data, size));
    writePart("dance", std::string(reinterpret_cast<const char*>(data), size));
    Util::seedRandom(7);
    Clock::setTestTime(1000);
    AnimationSystem system;
    {
        PictureFrameDescription description;
        description.setClassName(String("Fuzz"));
        description.setName(String("figure"));
        description.setSkeletonFile(String("figure.skl"));
        description.setMeshFile(String("figure.msh"));
        description.addMaterialColor(String("body"), Color{200, 100, 50, 255});
        description.addMaterialColor(String("face"), Color{20, 30, 250, 255});
        description.appendAnimation(String("dance"), 1.0f);
        description.appendAnimation(String("dance"), 0.0f);
        // A class that does not load is reported by the screensaver and skipped.
        description.load(&system, String(FuzzScratch::getFolder().c_str()), PictureFrame::build);
        if (description.getPictureFrame() != nullptr) {
            play(*description.getPictureFrame());
        }
        description.unload();
    }
    return 0;
}
