/*
 * Places five bones in one shared space, gives each a name and one shape, hangs four of them under
 * their parents, and only then has the root turn the tree relative and compute its bind
 * transforms. The name list repeats the bones' names in their order of creation.
 */
#include "tests/fuzz/FigureFixture.h"

#include "figure/Bone.h"

namespace kw {
namespace wv {

namespace {
// Must match the setName() calls below; the null pointer ends the list, which carries no count.
const char* const boneNames[] = {"hips", "chest", "leftUpperArm", "leftLowerArm", "head", nullptr};
}

Bone* FigureFixture::createSkeleton() {
    Bone* hips = new Bone();
    hips->setName("hips");
    hips->setPosition(Vector3f(0.0f, 0.0f, 0.0f));
    hips->addBox(Vector3f(-1.0f, -1.0f, -1.0f), Vector3f(1.0f, 0.0f, 1.0f), 1.0f, String(""));
    Bone* chest = new Bone();
    chest->setName("chest");
    chest->setPosition(Vector3f(0.0f, 0.3f, 0.0f));
    chest->setParent(hips);
    chest->addCapsule(Vector3f(0.0f, 0.3f, 0.0f), Vector3f(0.0f, 0.8f, 0.0f), 0.1f, 0.4f, 1.0f, String("body,frame"));
    Bone* upper = new Bone();
    upper->setName("leftUpperArm");
    upper->setPosition(Vector3f(0.3f, 0.6f, 0.0f));
    upper->setParent(chest);
    upper->addCapsule(Vector3f(0.3f, 0.6f, 0.0f), Vector3f(0.6f, 0.6f, 0.0f), 0.05f, 0.2f, 2.0f, String(""));
    Bone* lower = new Bone();
    lower->setName("leftLowerArm");
    lower->setPosition(Vector3f(0.6f, 0.6f, 0.0f));
    lower->setParent(upper);
    lower->addSphere(Vector3f(0.8f, 0.6f, 0.0f), 0.0f, 0.3f, 1.0f, String("arm"));
    Bone* head = new Bone();
    head->setName("head");
    head->setPosition(Vector3f(0.0f, 0.9f, 0.0f));
    head->setParent(chest);
    head->addBox(Vector3f(-0.2f, 0.8f, -0.2f), Vector3f(0.2f, 1.0f, 0.2f), -0.5f, String("head"));
    // Comes after all the setParent() calls, as the positions above are still in the space of the
    // shapes: the upper arm's 0.3, 0.6 is where its capsule starts.
    hips->makeRelative();
    hips->computeBindInverse();
    return hips;
}

const char* const* FigureFixture::getBoneNames() { return boneNames; }

} // namespace wv
} // namespace kw
