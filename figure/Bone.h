// One joint of a figure's skeleton: a parent-relative position and rotation driven by the animation system,
// the world and inverse bind transforms that skin the meshes, and the shapes that weight the vertices it pulls.
#pragma once

#include "animation/Matrix4f.h"
#include "animation/Quatf.h"
#include "animation/Vector3f.h"
#include "foundation/Dar.h"
#include "foundation/String.h"

namespace kw {
namespace wv {

class AnimationSystem;

class Bone {
public:
    // Shapes are in model space, the space of the mesh rest positions; an empty mesh list means every mesh.
    struct Box {
        Vector3f min;
        Vector3f max;
        float weight = 0.0f;
        String meshes;
    };

    // inner: radius of full weight; outer: radius where the weight has fallen to zero.
    struct Capsule {
        Vector3f a;
        Vector3f b;
        float inner = 0.0f;
        float outer = 0.0f;
        float weight = 0.0f;
        String meshes;
    };

    Bone();
    ~Bone();
    Bone(const Bone&) = delete;
    Bone& operator=(const Bone&) = delete;

    void setName(const char* name);
    void setParent(Bone* parent);
    void setPosition(const Vector3f& position) { _position = position; }
    void setEndPosition(const Vector3f& position) { _endPosition = position; }
    void setRotation(const Quatf& rotation) { _rotation = rotation; }

    void addBox(const Vector3f& min, const Vector3f& max, float weight, const String& meshes);
    void addCapsule(const Vector3f& a, const Vector3f& b, float inner, float outer, float weight, const String& meshes);
    void addSphere(const Vector3f& centre, float inner, float outer, float weight, const String& meshes);

    void makeRelative();
    void updateTransform();
    void updateTransforms();
    void computeBindInverse();
    void registerVariables(AnimationSystem* system, const char* entityName);

    // The indices of the shapes that apply to one mesh, in shape order: the mesh filter is a text search, too
    // slow to repeat for every vertex of a mesh.
    struct MeshShapes {
        Dar<int> boxes;
        Dar<int> capsules;
    };
    void findMeshShapes(const String& meshName, MeshShapes& shapes) const;

    float computeWeight(const Vector3f& point, const String& meshName) const;
    float computeWeight(const Vector3f& point, const MeshShapes& shapes) const;

    const Matrix4f& getWorld() const { return _world; }
    const Matrix4f& getInverseBind() const { return _inverseBind; }
    const Dar<Bone*>& getChildren() const { return _children; }
    const String& getName() const { return _name; }
    Bone* getParent() const { return _parent; }
    const Vector3f& getPosition() const { return _position; }
    const Vector3f& getEndPosition() const { return _endPosition; }
    const Quatf& getRotation() const { return _rotation; }
    const Dar<Box>& getBoxes() const { return _boxes; }
    const Dar<Capsule>& getCapsules() const { return _capsules; }

    static bool appliesToMesh(const String& meshes, const String& meshName);
    static float distanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b);

private:
    Bone* _parent;
    Dar<Bone*> _children;
    Vector3f _position;
    Vector3f _endPosition;
    Quatf _rotation;
    Matrix4f _world;
    Matrix4f _inverseBind;
    String _name;
    Dar<Box> _boxes;
    Dar<Capsule> _capsules;
};

} // namespace wv
} // namespace kw
