// A picture frame figure as the content tools build it: the bone tree with its skinning shapes and the meshes
// with rest positions, texture coordinates and triangles, all in one model space (y up, the figure faces +z).
#pragma once

#include "animation/Vector3f.h"

#include <string>
#include <vector>

namespace kw {
namespace wv {
namespace tools {

struct SkinShape {
    enum Kind { Box, Capsule, Sphere };
    Kind kind;
    Vector3f a, b;       // box min/max, capsule ends, sphere centre in a
    float inner = 0, outer = 0, weight = 1;
    std::string meshes;  // blank-separated mesh names, empty = every mesh
};

struct ModelBone {
    std::string name;
    int parent = -1;
    Vector3f position;     // absolute
    Vector3f endPosition;  // absolute
    std::vector<SkinShape> shapes;
};

struct ModelMesh {
    std::string name;
    std::string material;
    std::vector<Vector3f> positions;
    std::vector<float> uvs;  // u, v per vertex; v = 1 is the top of the picture
    std::vector<int> triangles;

    int addVertex(const Vector3f& p, float u, float v);
    // Adds a b c, turned round if needed so that its normal points along outward.
    void addTriangle(int a, int b, int c, const Vector3f& outward);
    void addQuad(int a, int b, int c, int d, const Vector3f& outward);
    int getVertexCount() const { return static_cast<int>(positions.size()); }
};

struct FigureModel {
    std::vector<ModelBone> bones;
    std::vector<ModelMesh> meshes;

    int addBone(const std::string& name, const std::string& parent, const Vector3f& position,
                const Vector3f& endPosition);
    int findBone(const std::string& name) const;
    ModelBone& bone(const std::string& name);
    ModelMesh& mesh(const std::string& name);
    int getVertexCount() const;
    // Smallest and largest coordinate over every mesh vertex and bone position.
    void getBounds(Vector3f& lo, Vector3f& hi) const;
    // Moves every vertex, bone and shape by offset.
    void translate(const Vector3f& offset);
};

} // namespace tools
} // namespace wv
} // namespace kw
