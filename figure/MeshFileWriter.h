// Writes mesh files for the content tools and the tests: records of 16-bit vertices, triangles, texture
// coordinates and a material name, plain or enciphered behind the "kwcr" marker. It writes what it is given
// (also records that a reader must refuse), so that the tools decide what a well-formed file is.
#pragma once

#include "animation/Vector3f.h"
#include "foundation/Dar.h"
#include "foundation/String.h"

#include <ostream>

namespace kw {
namespace wv {

class MeshFileWriter {
public:
    MeshFileWriter();
    ~MeshFileWriter();
    MeshFileWriter(const MeshFileWriter&) = delete;
    MeshFileWriter& operator=(const MeshFileWriter&) = delete;

    // Starts a new mesh record; the calls below add to the newest one.
    void beginMesh(const char* name, const char* material);
    // A vertex in the file's own coordinates (z up, ±32767 = ±1).
    void addFileVertex(int x, int y, int z);
    // A model-space rest position (y up), rounded to the nearest file vertex and clamped to its range.
    void addVertex(const Vector3f& position);
    void addTriangle(int a, int b, int c);
    void addTexCoord(float u, float v);

    int getCount() const { return _meshes.getCount(); }

    void write(std::ostream& out, bool enciphered) const;
    bool write(const char* fileName, bool enciphered) const;

    // The file vertex nearest to a model-space position (the inverse of MeshFileReader::convertPosition).
    static void toFileVertex(const Vector3f& position, int& x, int& y, int& z);

private:
    struct Mesh {
        String name;
        String material;
        Dar<int> vertices;  // x, y, z per vertex
        Dar<int> triangles; // a, b, c per triangle
        Dar<float> texCoords;
    };

    void writeRecords(std::ostream& out) const;
    Mesh& current();

    Dar<Mesh*> _meshes;
};

} // namespace wv
} // namespace kw
