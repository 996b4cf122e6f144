/*
 * Gathers meshes in memory as flat lists of numbers and writes them out in one pass, in the field
 * order MeshFileReader expects. The add calls go to the newest mesh, so beginMesh() comes before
 * the data of each one. The counts in the file are derived from the list lengths at the time of
 * writing, and writing changes nothing, so it can be repeated.
 */
#include "figure/MeshFileWriter.h"

#include "archive/EncipheredFile.h"
#include "figure/MeshFileBytes.h"

#include <cmath>
#include <fstream>

namespace kw {
namespace wv {

namespace {
// Rounds to the nearest unit: 0.25 is about 8191.75 units and gives 8192.
int toFileCoordinate(float v) {
    // One file unit is 0.0030518507 × 0.01 in model space.
    double units = std::floor(static_cast<double>(v) / (0.0030518507 * 0.01) + 0.5);
    // NaN would pass both range tests below and reach the cast, where its conversion is undefined.
    // Infinities are caught by the clamps.
    if (std::isnan(units)) {
        return 0;
    }
    if (units > 32767.0) {
        return 32767;
    }
    if (units < -32768.0) {
        return -32768;
    }
    return static_cast<int>(units);
}
} // namespace

MeshFileWriter::MeshFileWriter() {}

// The meshes are owned through plain pointers, which is why copying is disabled.
MeshFileWriter::~MeshFileWriter() {
    for (int i = 0; i < _meshes.getCount(); ++i) {
        delete _meshes[i];
    }
}

void MeshFileWriter::beginMesh(const char* name, const char* material) {
    Mesh* mesh = new Mesh;
    mesh->name = name;
    mesh->material = material;
    _meshes.append(mesh);
}

// Data added before any beginMesh() goes into a mesh with empty names.
MeshFileWriter::Mesh& MeshFileWriter::current() {
    if (_meshes.getCount() == 0) {
        beginMesh("", "");
    }
    return *_meshes[_meshes.getCount() - 1];
}

void MeshFileWriter::addFileVertex(int x, int y, int z) {
    Mesh& mesh = current();
    mesh.vertices.append(x);
    mesh.vertices.append(y);
    mesh.vertices.append(z);
}

// Undoes the axis change of convertPosition(): the model position (0, 1, 0) becomes the file
// vertex (0, 0, 32767).
void MeshFileWriter::toFileVertex(const Vector3f& position, int& x, int& y, int& z) {
    x = toFileCoordinate(position.x);
    y = toFileCoordinate(-position.z);
    z = toFileCoordinate(position.y);
}

void MeshFileWriter::addVertex(const Vector3f& position) {
    int x, y, z;
    toFileVertex(position, x, y, z);
    addFileVertex(x, y, z);
}

void MeshFileWriter::addTriangle(int a, int b, int c) {
    Mesh& mesh = current();
    mesh.triangles.append(a);
    mesh.triangles.append(b);
    mesh.triangles.append(c);
}

void MeshFileWriter::addTexCoord(float u, float v) {
    Mesh& mesh = current();
    mesh.texCoords.append(u);
    mesh.texCoords.append(v);
}

void MeshFileWriter::writeRecords(std::ostream& out) const {
    for (int m = 0; m < _meshes.getCount(); ++m) {
        const Mesh& mesh = *_meshes[m];
        MeshFileBytes::writeText(out, mesh.name);
        // Three numbers make one vertex, so a list of 12 is written as a count of 4.
        MeshFileBytes::writeU16(out, static_cast<unsigned>(mesh.vertices.getCount() / 3));
        MeshFileBytes::writeU16(out, static_cast<unsigned>(mesh.triangles.getCount() / 3));
        for (int i = 0; i < mesh.vertices.getCount(); ++i) {
            MeshFileBytes::writeS16(out, mesh.vertices[i]);
        }
        for (int i = 0; i < mesh.triangles.getCount(); ++i) {
            MeshFileBytes::writeU16(out, static_cast<unsigned>(mesh.triangles[i]));
        }
        MeshFileBytes::writeU16(out, static_cast<unsigned>(mesh.texCoords.getCount() / 2));
        for (int i = 0; i < mesh.texCoords.getCount(); ++i) {
            MeshFileBytes::writeFloat(out, mesh.texCoords[i]);
        }
        MeshFileBytes::writeText(out, mesh.material);
    }
}

void MeshFileWriter::write(std::ostream& out, bool enciphered) const {
    if (!enciphered) {
        writeRecords(out);
        return;
    }
    EncipheredFile::write(out, [this](std::ostream& cipher) { writeRecords(cipher); });
}

bool MeshFileWriter::write(const char* fileName, bool enciphered) const {
    // Binary mode keeps bytes that happen to equal a newline from being translated on some
    // platforms.
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) {
        return false;
    }
    write(out, enciphered);
    // Buffered bytes may fail only when they are really written, so the flush must come before the
    // state is tested.
    out.flush();
    return static_cast<bool>(out);
}

} // namespace wv
} // namespace kw
