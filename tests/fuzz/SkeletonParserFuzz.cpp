// A class's skeleton file, plain and enciphered: both forms of the same text must give the same answer and the
// same bone tree, and every tree the parser accepts is posed and weighted as a loading picture frame does it.
#include "figure/Bone.h"
#include "figure/SkeletonParser.h"
#include "tests/fuzz/FuzzScratch.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using kw::String;
using kw::Vector3f;
using kw::wv::Bone;
using kw::wv::FuzzScratch;
using kw::wv::SkeletonParser;

namespace {

void fail(const char* what, const Bone* bone) {
    const char* name = bone != nullptr ? bone->getName().getText() : "";
    std::fprintf(stderr, "SkeletonParserFuzz: %s (bone \"%s\")\n", what, name);
    std::abort();
}

// Bit patterns, so that two NaNs read from the same text compare equal.
bool same(const Vector3f& a, const Vector3f& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool sameShapes(const Bone& a, const Bone& b) {
    if (a.getBoxes().getCount() != b.getBoxes().getCount() ||
        a.getCapsules().getCount() != b.getCapsules().getCount()) {
        return false;
    }
    for (int i = 0; i < a.getBoxes().getCount(); i++) {
        const Bone::Box& x = a.getBoxes()[i];
        const Bone::Box& y = b.getBoxes()[i];
        if (!same(x.min, y.min) || !same(x.max, y.max) || !same(x.weight, y.weight) || x.meshes != y.meshes) {
            return false;
        }
    }
    for (int i = 0; i < a.getCapsules().getCount(); i++) {
        const Bone::Capsule& x = a.getCapsules()[i];
        const Bone::Capsule& y = b.getCapsules()[i];
        if (!same(x.a, y.a) || !same(x.b, y.b) || !same(x.inner, y.inner) || !same(x.outer, y.outer) ||
            !same(x.weight, y.weight) || x.meshes != y.meshes) {
            return false;
        }
    }
    return true;
}

void compareTrees(const Bone& a, const Bone& b) {
    if (a.getName() != b.getName() || !same(a.getPosition(), b.getPosition()) ||
        !same(a.getEndPosition(), b.getEndPosition()) || !sameShapes(a, b) ||
        a.getChildren().getCount() != b.getChildren().getCount()) {
        fail("the enciphered file gives another tree", &a);
    }
    for (int i = 0; i < a.getChildren().getCount(); i++) {
        if (a.getChildren()[i]->getParent() != &a) {
            fail("a child does not point back at its parent", &a);
        }
        compareTrees(*a.getChildren()[i], *b.getChildren()[i]);
    }
}

// What a picture frame does with a fresh skeleton before any mesh is weighted.
void weigh(const Bone& bone, const Vector3f& point) {
    volatile float weight = bone.computeWeight(point, String("body"));
    (void)weight;
    for (int i = 0; i < bone.getChildren().getCount(); i++) {
        weigh(*bone.getChildren()[i], point);
    }
}

bool parse(const std::string& path, Bone*& root) {
    SkeletonParser parser;
    bool parsed = parser.parse(path.c_str(), root);
    if (parsed != (root != nullptr)) {
        fail("the result does not match the root", root);
    }
    return parsed;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzScratch::setUp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bone* plain = nullptr;
    bool plainParsed = parse(FuzzScratch::write("skeleton.txt", data, size), plain);
    // A text that starts with the marker is itself read as enciphered; it has no plain twin.
    bool marked = size >= 4 && std::memcmp(data, "kwcr", 4) == 0;
    if (!marked) {
        Bone* enciphered = nullptr;
        bool encipheredParsed = parse(FuzzScratch::writeEnciphered("skeleton.kwcr", data, size), enciphered);
        if (plainParsed != encipheredParsed) {
            fail("plain and enciphered forms parse differently", plain);
        }
        if (plainParsed) {
            compareTrees(*plain, *enciphered);
        }
        delete enciphered;
    }
    if (plainParsed) {
        plain->computeBindInverse();
        plain->updateTransforms();
        weigh(*plain, Vector3f(0.1f, 0.5f, -0.2f));
    }
    delete plain;
    return 0;
}
