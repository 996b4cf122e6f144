// Bone transforms, tree upkeep and the skinning weights of its shapes.
#include "figure/Bone.h"

#include "animation/AnimationSystem.h"

namespace kw {
namespace wv {

namespace {
// Below this a segment counts as a point and a fall-off range as empty.
const float Tiny = 1e-15f;
} // namespace

Bone::Bone() : _parent(nullptr) {
    _world.setIdentity();
    _inverseBind.setIdentity();
}

// Deletes the whole subtree. It does not leave the parent's list, so a single child must be
// detached with setParent(nullptr) before it is deleted.
Bone::~Bone() {
    for (int i = 0; i < _children.getCount(); i++) {
        delete _children[i];
    }
}

void Bone::setName(const char* name) {
    _name.setText(name);
}

// Ownership moves with the list entry; null makes the bone a root. A bone must not go under its
// own descendant, or the recursive walks would never end.
void Bone::setParent(Bone* parent) {
    if (_parent != nullptr) {
        _parent->_children.removeValue(this);
    }
    _parent = parent;
    if (parent != nullptr) {
        parent->_children.append(this);
    }
}

void Bone::addBox(const Vector3f& min, const Vector3f& max, float weight, const String& meshes) {
    Box box;
    box.min = min;
    box.max = max;
    box.weight = weight;
    box.meshes = meshes;
    _boxes.append(box);
}

void Bone::addCapsule(const Vector3f& a, const Vector3f& b, float inner, float outer, float weight,
                      const String& meshes) {
    Capsule capsule;
    capsule.a = a;
    capsule.b = b;
    capsule.inner = inner;
    capsule.outer = outer;
    capsule.weight = weight;
    capsule.meshes = meshes;
    _capsules.append(capsule);
}

// Both ends are equal, so distanceToSegment measures the distance to a point.
void Bone::addSphere(const Vector3f& centre, float inner, float outer, float weight, const String& meshes) {
    addCapsule(centre, centre, inner, outer, weight, meshes);
}

// Children first: the parent's position must still be absolute when it is subtracted.
void Bone::makeRelative() {
    for (int i = 0; i < _children.getCount(); i++) {
        _children[i]->makeRelative();
    }
    if (_parent != nullptr) {
        // With the parent at x 3, a bone from 5 to 9 becomes 2 to 6: both ends count from the
        // parent's position. A second call would subtract it again.
        _position.sub(_position, _parent->_position);
        _endPosition.sub(_endPosition, _parent->_position);
    }
}

// Uses the parent's _world as it stands, so the parent must be updated first, and takes _position
// as relative to the parent, as makeRelative leaves it.
void Bone::updateTransform() {
    Matrix4f translation;
    Matrix4f rotation;
    translation.setTranslation(_position);
    rotation.setRotation(_rotation);
    if (_parent != nullptr) {
        Matrix4f local;
        local.multiply(translation, rotation);
        _world.multiply(_parent->_world, local);
    } else {
        _world.multiply(translation, rotation);
    }
}

void Bone::updateTransforms() {
    updateTransform();
    for (int i = 0; i < _children.getCount(); i++) {
        _children[i]->updateTransforms();
    }
}

// Takes the current pose as the bind pose, so it runs from the root, after makeRelative and before
// animation changes the pose. The rigid inverse is enough because _world is built from
// translations and rotations only.
void Bone::computeBindInverse() {
    updateTransform();
    _inverseBind.setRigidInverse(_world);
    for (int i = 0; i < _children.getCount(); i++) {
        _children[i]->computeBindInverse();
    }
}

void Bone::registerVariables(AnimationSystem* system, const char* entityName) {
    if (_name.getLength() > 0) {
        // The system gets addresses inside this bone, so the bone must outlive any use of them. An
        // unnamed bone is left out, but its children are still visited.
        system->addVariable(entityName, _name.getText(), &_position);
        system->addVariable(entityName, _name.getText(), &_rotation);
    }
    for (int i = 0; i < _children.getCount(); i++) {
        _children[i]->registerVariables(system, entityName);
    }
}

// Only the first occurrence is tested, so "armband,arm" does not apply to "arm".
bool Bone::appliesToMesh(const String& meshes, const String& meshName) {
    if (meshes.getLength() == 0) {
        return true;
    }
    int start = 0;
    int end = 0;
    if (!meshes.find(meshName, start, end)) {
        return false;
    }
    // "arm" in "armband" spans 0 to 3 and is refused because a b follows; in "leg,arm" it spans 4
    // to 7, the end of the list, and passes.
    bool startsItem = start == 0 || meshes[start - 1] == ',';
    bool endsItem = end == meshes.getLength() || meshes[end] == ',';
    return startsItem && endsItem;
}

float Bone::distanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b) {
    Vector3f dir;
    dir.sub(b, a);
    float s = dir.lengthSquared();
    float length = s;
    if (s > Tiny) {
        length = static_cast<float>(Util::sqrt(s));
        dir.divide(length);
    }
    Vector3f offset;
    offset.sub(p, a);
    // k is how far along the segment p lies: for a at the origin, b at (10, 0, 0) and p at (4, 3,
    // 0), k is 4 and the distance is 3.
    float k = Vector3f::dot(dir, offset);
    Vector3f rest;
    if (k < 0.0f) {
        rest = offset;
    } else if (k >= length) {
        rest.sub(p, b);
    } else {
        rest = offset;
        rest.addScaled(-k, dir);
    }
    return rest.length();
}

// Stores indices into this bone's own arrays, so the result fits this bone only.
void Bone::findMeshShapes(const String& meshName, MeshShapes& shapes) const {
    shapes.boxes.setCount(0);
    shapes.capsules.setCount(0);
    for (int i = 0; i < _boxes.getCount(); i++) {
        if (appliesToMesh(_boxes[i].meshes, meshName)) {
            shapes.boxes.append(i);
        }
    }
    for (int i = 0; i < _capsules.getCount(); i++) {
        if (appliesToMesh(_capsules[i].meshes, meshName)) {
            shapes.capsules.append(i);
        }
    }
}

// Matches the mesh names anew on each call; for many points of one mesh, call findMeshShapes once
// and use the other overload.
float Bone::computeWeight(const Vector3f& point, const String& meshName) const {
    MeshShapes shapes;
    findMeshShapes(meshName, shapes);
    return computeWeight(point, shapes);
}

float Bone::computeWeight(const Vector3f& point, const MeshShapes& shapes) const {
    float sum = 0.0f;
    // Boxes add their weight as it stands, even a negative one.
    for (int i = 0; i < shapes.boxes.getCount(); i++) {
        const Box& box = _boxes[shapes.boxes[i]];
        if (box.min.x <= point.x && point.x <= box.max.x && box.min.y <= point.y && point.y <= box.max.y &&
            box.min.z <= point.z && point.z <= box.max.z) {
            sum += box.weight;
        }
    }
    for (int i = 0; i < shapes.capsules.getCount(); i++) {
        const Capsule& capsule = _capsules[shapes.capsules[i]];
        float d = distanceToSegment(point, capsule.a, capsule.b);
        float w = 0.0f;
        if (d < capsule.inner) {
            w = capsule.weight;
        } else if (d < capsule.outer) {
            float range = capsule.outer - capsule.inner;
            if (range > Tiny) {
                // Falls off linearly: with inner 1, outer 3 and weight 0.8, a point at distance
                // 2.5 gets 0.5 * 0.8 / 2 = 0.2.
                w = (capsule.outer - d) * capsule.weight / range;
            }
        }
        // Unlike a box, a capsule with a negative weight adds nothing.
        if (w > 0.0f) {
            sum += w;
        }
    }
    return sum;
}

} // namespace wv
} // namespace kw
