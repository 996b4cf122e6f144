// Bone tree upkeep, transforms and skinning weights.
#include "figure/Bone.h"

#include "animation/AnimationSystem.h"

#include <gtest/gtest.h>

#include <cmath>

using kw::Quatf;
using kw::String;
using kw::Vector3f;
using kw::wv::AnimationSystem;
using kw::wv::Bone;

namespace {

const float Pi = 3.14159265358979f;

// A unit quaternion given as x, y, z, w for a turn about the z axis. It uses half the angle, so a
// quarter turn gives about 0.7071 for both z and w.
Quatf aboutZ(float angle) {
    return Quatf(0.0f, 0.0f, std::sin(angle / 2.0f), std::cos(angle / 2.0f));
}

void expectNear(const Vector3f& expected, const Vector3f& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

// The matrix keeps its translation in elements 12 to 14.
Vector3f translationOf(const kw::Matrix4f& m) {
    return Vector3f(m[12], m[13], m[14]);
}

// A root at (0, 1, 0) with a child at (0, 2, 0), both given in model space as the skeleton file does.
struct TwoBones {
    Bone* root = new Bone();
    Bone* child = new Bone();

    TwoBones() {
        root->setName("root");
        child->setName("child");
        root->setPosition(Vector3f(0, 1, 0));
        child->setPosition(Vector3f(0, 2, 0));
        child->setEndPosition(Vector3f(0, 3, 0));
        // The positions are still in model space when the bones are linked. The order after this
        // matters: makeRelative turns them into offsets from the parent, updateTransforms builds
        // the world matrices from those offsets, and computeBindInverse inverts the world matrices
        // of the rest pose.
        child->setParent(root);
        root->makeRelative();
        root->updateTransforms();
        root->computeBindInverse();
    }
    // Deleting the root deletes the child as well, so the child must not be deleted here.
    ~TwoBones() { delete root; }
};

} // namespace

// The child's position becomes 2 - 1 = 1 and its end 3 - 1 = 2, both measured from the parent. Its
// world position adds up to 2 again, and the inverse bind moves by -2 to undo it.
TEST(BoneTest, RestPoseMakesPositionsRelativeAndInvertsTheBind) {
    TwoBones bones;
    expectNear(Vector3f(0, 1, 0), bones.root->getPosition());
    expectNear(Vector3f(0, 1, 0), bones.child->getPosition());
    expectNear(Vector3f(0, 2, 0), bones.child->getEndPosition());
    expectNear(Vector3f(0, 2, 0), translationOf(bones.child->getWorld()));
    expectNear(Vector3f(0, -2, 0), translationOf(bones.child->getInverseBind()));
    expectNear(Vector3f(0, -1, 0), translationOf(bones.root->getInverseBind()));
}

TEST(BoneTest, RotatingTheRootCarriesTheChild) {
    TwoBones bones;
    bones.root->setRotation(aboutZ(Pi / 2.0f));
    bones.root->updateTransforms();
    // The offset (0, 1, 0) turned a quarter about z becomes (-1, 0, 0), and adding the root's (0,
    // 1, 0) gives (-1, 1, 0).
    expectNear(Vector3f(-1, 1, 0), translationOf(bones.child->getWorld()));
    // The child's own axes turn with it: its local +x now points along model +y.
    Vector3f tip = bones.child->getWorld().transformPoint(Vector3f(1, 0, 0));
    expectNear(Vector3f(-1, 2, 0), tip);
}

// Each bone needs its parent's model-space position, so children have to be converted first. Here
// b becomes 6 - 3 = 3 and then a becomes 3 - 1 = 2. Converting a first would leave b with 6 - 2 =
// 4.
TEST(BoneTest, MakeRelativeHandlesDeepChainsFromTheLeavesUp) {
    Bone* root = new Bone();
    Bone* a = new Bone();
    Bone* b = new Bone();
    root->setPosition(Vector3f(1, 0, 0));
    a->setPosition(Vector3f(3, 0, 0));
    b->setPosition(Vector3f(6, 1, 0));
    a->setParent(root);
    b->setParent(a);
    root->makeRelative();
    expectNear(Vector3f(1, 0, 0), root->getPosition());
    expectNear(Vector3f(2, 0, 0), a->getPosition());
    expectNear(Vector3f(3, 1, 0), b->getPosition());
    root->updateTransforms();
    expectNear(Vector3f(6, 1, 0), translationOf(b->getWorld()));
    delete root;
}

TEST(BoneTest, SetParentMovesTheBoneAndKeepsTheOtherChildrenInOrder) {
    Bone* first = new Bone();
    Bone* second = new Bone();
    Bone a, b, c;
    a.setParent(first);
    b.setParent(first);
    c.setParent(first);
    // Taking a new parent also removes the bone from the old parent's list, and the gap closes so
    // that c moves up to index 1.
    b.setParent(second);
    ASSERT_EQ(2, first->getChildren().getCount());
    EXPECT_EQ(&a, first->getChildren()[0]);
    EXPECT_EQ(&c, first->getChildren()[1]);
    ASSERT_EQ(1, second->getChildren().getCount());
    EXPECT_EQ(second, b.getParent());
    // These bones live on the stack, and a parent deletes its children. They must be detached
    // before the parents are deleted.
    a.setParent(nullptr);
    c.setParent(nullptr);
    b.setParent(nullptr);
    EXPECT_EQ(0, first->getChildren().getCount());
    EXPECT_EQ(0, second->getChildren().getCount());
    delete first;
    delete second;
}

// A capsule gives its full weight up to the inner radius and falls evenly to zero at the outer
// one: at 0.2, between 0.1 and 0.3, half is left. Past either end the distance to the end point
// counts, so y = 1.2 also gives 0.5. Equal radii leave no fall-off, so the sphere gives 4 at
// distance 0.4 and 0 at 0.6. For the mixed bone the boxes give -1 + 3 = 2 and the sphere's -5 is
// left out.
TEST(BoneTest, ComputeWeightOfBoxesCapsulesAndSpheres) {
    Bone box;
    box.addBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 2.0f, String());
    Bone capsule;
    capsule.addCapsule(Vector3f(0, 0, 0), Vector3f(0, 1, 0), 0.1f, 0.3f, 1.0f, String());
    Bone sphere;
    sphere.addSphere(Vector3f(5, 0, 0), 0.5f, 0.5f, 4.0f, String());
    Bone negative;
    negative.addBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1), -1.0f, String());
    negative.addBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1), 3.0f, String());
    negative.addSphere(Vector3f(0, 0, 0), 1.0f, 2.0f, -5.0f, String());

    struct Case {
        const char* what;
        const Bone* bone;
        Vector3f point;
        float weight;
    } cases[] = {
        {"box face", &box, Vector3f(1, 0.5f, 0.5f), 2.0f},
        {"box corner", &box, Vector3f(0, 0, 0), 2.0f},
        {"just outside the box", &box, Vector3f(1.0001f, 0.5f, 0.5f), 0.0f},
        {"inside the capsule's inner radius", &capsule, Vector3f(0.05f, 0.5f, 0), 1.0f},
        {"halfway through the fall-off", &capsule, Vector3f(0.2f, 0.5f, 0), 0.5f},
        {"at the outer radius", &capsule, Vector3f(0.3f, 0.5f, 0), 0.0f},
        {"beyond the end point", &capsule, Vector3f(0, 1.2f, 0), 0.5f},
        {"before the start point", &capsule, Vector3f(0, -0.2f, 0), 0.5f},
        {"inside a hard-edged sphere", &sphere, Vector3f(5.4f, 0, 0), 4.0f},
        {"outside a hard-edged sphere", &sphere, Vector3f(5.6f, 0, 0), 0.0f},
        {"box weights add even when negative, capsules only when positive", &negative, Vector3f(0.5f, 0.5f, 0.5f),
         2.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.weight, c.bone->computeWeight(c.point, String("body")), 1e-5f) << c.what;
    }
}

// An empty list applies to any mesh. A piece of an item is not enough, whether it is cut at the
// end, as "bod", or at the start, as "ody".
TEST(BoneTest, MeshFilterMatchesWholeListItemsOnly) {
    struct Case {
        const char* meshes;
        const char* mesh;
        bool applies;
    } cases[] = {
        {"", "anything", true},        {"body,head", "body", true}, {"body,head", "head", true},
        {"body,head", "bod", false},   {"body,head", "ody", false}, {"body,head", "arm", false},
        {"armband,arm", "arm", false}, {"arm,armband", "arm", true}, {"body", "body", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.applies, Bone::appliesToMesh(String(c.meshes), String(c.mesh))) << c.meshes << " / " << c.mesh;
        Bone bone;
        bone.addBox(Vector3f(-1, -1, -1), Vector3f(1, 1, 1), 1.0f, String(c.meshes));
        bone.addSphere(Vector3f(0, 0, 0), 1.0f, 2.0f, 2.0f, String(c.meshes));
        // The point lies inside both shapes, so their weights add to 1 + 2 = 3. When the filter
        // rejects the mesh, box and sphere both drop out.
        EXPECT_FLOAT_EQ(c.applies ? 3.0f : 0.0f, bone.computeWeight(Vector3f(0, 0, 0), String(c.mesh)))
            << c.meshes << " / " << c.mesh;
    }
}

// Each named bone adds one rotation and one position variable under its own name, with parents
// before children, so "hips" is at index 0 and "head" at index 1.
TEST(BoneTest, RegisterVariablesSkipsUnnamedBonesButNotTheirChildren) {
    Bone* root = new Bone();
    Bone* unnamed = new Bone();
    Bone* leaf = new Bone();
    root->setName("hips");
    leaf->setName("head");
    unnamed->setParent(root);
    leaf->setParent(unnamed);

    AnimationSystem system;
    root->registerVariables(&system, "figure");
    AnimationSystem::Entity* entity = system.getEntity("figure");
    ASSERT_EQ(2, entity->getQuatfVariables().getCount());
    ASSERT_EQ(2, entity->getVector3fVariables().getCount());
    EXPECT_EQ(String("hips"), entity->getQuatfVariables()[0].name);
    EXPECT_EQ(String("head"), entity->getQuatfVariables()[1].name);
    // The variables hold the addresses of the bones' own fields, so the bones must stay alive for
    // as long as the system may write through them.
    EXPECT_EQ(&root->getRotation(), entity->getQuatfVariables()[0].target);
    EXPECT_EQ(&leaf->getPosition(), entity->getVector3fVariables()[1].target);
    delete root;
}
