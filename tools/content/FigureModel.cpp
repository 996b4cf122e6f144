// Bookkeeping of the figure under construction; the winding fix keeps every triangle counter-clockwise from
// outside, which the renderer's back-face culling and normals rely on.
#include "tools/content/FigureModel.h"

#include <algorithm>
#include <stdexcept>

namespace kw {
namespace wv {
namespace tools {

// Positions and uvs grow in step, one point to two floats, so vertex i owns uvs[2 * i] and uvs[2 *
// i + 1]. The returned index is what the triangle list stores.
int ModelMesh::addVertex(const Vector3f& p, float u, float v) {
    positions.push_back(p);
    uvs.push_back(u);
    uvs.push_back(v);
    return static_cast<int>(positions.size()) - 1;
}

// Only the direction of outward counts, not its length. For (0,0,0), (1,0,0), (1,1,0) the edges
// give n = (0,0,1); with outward (0,0,-1) the dot product is -1, so a c b is stored. A dot product
// of zero keeps the order given.
void ModelMesh::addTriangle(int a, int b, int c, const Vector3f& outward) {
    Vector3f e1, e2;
    e1.sub(positions[b], positions[a]);
    e2.sub(positions[c], positions[b]);
    Vector3f n = Vector3f::cross(e1, e2);
    if (Vector3f::dot(n, outward) < 0) {
        std::swap(b, c);
    }
    triangles.insert(triangles.end(), {a, b, c});
}

// The corners must follow the outline, either way round, because the quad is split along the
// diagonal a to c. Each half is then turned on its own.
void ModelMesh::addQuad(int a, int b, int c, int d, const Vector3f& outward) {
    addTriangle(a, b, c, outward);
    addTriangle(a, c, d, outward);
}

int FigureModel::addBone(const std::string& name, const std::string& parent, const Vector3f& position,
                         const Vector3f& endPosition) {
    ModelBone b;
    b.name = name;
    // A parent has to be added before its children, so a parent's index is lower than its child's;
    // an empty parent name makes a root with -1.
    b.parent = parent.empty() ? -1 : findBone(parent);
    if (!parent.empty() && b.parent < 0) {
        throw std::runtime_error("no parent bone " + parent);
    }
    b.position = position;
    b.endPosition = endPosition;
    bones.push_back(b);
    return static_cast<int>(bones.size()) - 1;
}

int FigureModel::findBone(const std::string& name) const {
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// The reference points into the bones vector, so a later addBone can invalidate it.
ModelBone& FigureModel::bone(const std::string& name) {
    int i = findBone(name);
    if (i < 0) throw std::runtime_error("no bone " + name);
    return bones[i];
}

ModelMesh& FigureModel::mesh(const std::string& name) {
    for (ModelMesh& m : meshes) {
        if (m.name == name) return m;
    }
    throw std::runtime_error("no mesh " + name);
}

int FigureModel::getVertexCount() const {
    int n = 0;
    for (const ModelMesh& m : meshes) n += m.getVertexCount();
    return n;
}

void FigureModel::getBounds(Vector3f& lo, Vector3f& hi) const {
    // The limits start inside out so that the first point replaces both. A model without vertices
    // and bones keeps lo above hi.
    lo = Vector3f(1e9f, 1e9f, 1e9f);
    hi = Vector3f(-1e9f, -1e9f, -1e9f);
    auto take = [&](const Vector3f& p) {
        lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    };
    for (const ModelMesh& m : meshes)
        for (const Vector3f& p : m.positions) take(p);
    for (const ModelBone& b : bones) take(b.position);
}

void FigureModel::translate(const Vector3f& offset) {
    for (ModelMesh& m : meshes)
        for (Vector3f& p : m.positions) p.add(offset);
    // Bone and shape coordinates are absolute, so each is moved itself and nothing is inherited
    // from the parent.
    for (ModelBone& b : bones) {
        b.position.add(offset);
        b.endPosition.add(offset);
        for (SkinShape& s : b.shapes) {
            s.a.add(offset);
            s.b.add(offset);
        }
    }
}

} // namespace tools
} // namespace wv
} // namespace kw
