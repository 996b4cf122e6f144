/*
 * Loads the whole stream into memory, through a deciphering stream when the file is marked, and
 * then cuts it into records until the bytes run out or one is refused. A record holds a name, a
 * vertex and a triangle count, the vertices, the triangles, a counted list of texture coordinates
 * and a material name. The helpers share one cursor, so they must run in exactly that order. A
 * size check goes before each block of fixed-size values, which is why the reads inside the loops
 * ignore their results.
 */
#include "figure/MeshFileReader.h"

#include "archive/EncipheredFile.h"
#include "figure/MeshFileBytes.h"
#include "foundation/Util.h"

#include <memory>

namespace kw {
namespace wv {

namespace {
// Sizes in the file, not in memory: three 16-bit numbers per vertex or triangle, two 32-bit floats
// per texture coordinate.
const int VertexBytes = 6;
const int TriangleBytes = 6;
const int TexCoordBytes = 8;

void logCutShort(const char* fileName, const String& meshName) {
    Util::printf("MeshFileReader::read()  \"%s\" ends inside mesh \"%s\"; keeping the meshes before it\n", fileName,
                 meshName.getText());
}
} // namespace

// The scale is about 1/32767, so 32767 becomes 1. The file's z becomes y and its y becomes -z: (0,
// 32767, 0) ends up at z = -1. This is a pure rotation, so the winding of the triangles is kept.
Vector3f MeshFileReader::convertPosition(int x, int y, int z) {
    const float a = 0.0030518507f;
    const float b = 0.01f;
    return Vector3f(static_cast<float>(x) * a * b, static_cast<float>(z) * a * b, -(static_cast<float>(y) * a * b));
}

int MeshFileReader::read(std::istream& file, const char* fileName, Dar<Mesh*>& meshes) {
    MeshFileBytes data;
    std::unique_ptr<DecryptInputStream> plain = EncipheredFile::decipherMarked(file);
    data.readFrom(plain ? *plain : file);
    return readRecords(data, fileName, meshes);
}

// The result counts only the meshes appended by this call, not those already in the list.
int MeshFileReader::readRecords(MeshFileBytes& data, const char* fileName, Dar<Mesh*>& meshes) {
    int read = 0;
    while (!data.atEnd()) {
        std::unique_ptr<Mesh> mesh(new Mesh);
        if (!readRecord(data, fileName, *mesh)) {
            // A record carries no total length, so the start of the next one is unknown after a
            // failure. The unfinished mesh is destroyed with its unique_ptr.
            break;
        }
        meshes.append(mesh.release());
        ++read;
    }
    return read;
}

// False (logged) when the record is cut short or contradicts itself; the mesh is then incomplete.
bool MeshFileReader::readRecord(MeshFileBytes& data, const char* fileName, Mesh& mesh) {
    unsigned nameLength = 0;
    unsigned vertexCount = 0;
    unsigned triangleCount = 0;
    unsigned materialLength = 0;
    // Both counts are checked against the bytes that are really there before anything is allocated for them.
    if (!(data.readU8(nameLength) && data.readText(static_cast<int>(nameLength), mesh.name) &&
          data.readU16(vertexCount) && data.readU16(triangleCount)) ||
        static_cast<long long>(vertexCount) * VertexBytes + static_cast<long long>(triangleCount) * TriangleBytes >
            data.getRemaining()) {
        logCutShort(fileName, mesh.name);
        return false;
    }
    // For example, 100 vertices and 50 triangles needed 600 + 300 bytes to get this far.
    readVertices(data, static_cast<int>(vertexCount), mesh);
    // Both helpers log their own reason, so nothing is logged here.
    if (!readTriangles(data, static_cast<int>(triangleCount), static_cast<int>(vertexCount), fileName, mesh) ||
        !readTexCoords(data, static_cast<int>(vertexCount), fileName, mesh)) {
        return false;
    }
    if (!(data.readU8(materialLength) && data.readText(static_cast<int>(materialLength), mesh.material))) {
        logCutShort(fileName, mesh.name);
        return false;
    }
    return true;
}

void MeshFileReader::readVertices(MeshFileBytes& data, int count, Mesh& mesh) {
    mesh.positions.reserve(count);
    for (int i = 0; i < count; ++i) {
        int x = 0, y = 0, z = 0;
        data.readS16(x); // the record's size has been checked: these reads cannot fail
        data.readS16(y);
        data.readS16(z);
        mesh.positions.append(convertPosition(x, y, z));
    }
}

// False (logged) for an index that names no vertex: such a mesh would be drawn from outside its vertex array.
bool MeshFileReader::readTriangles(MeshFileBytes& data, int count, int vertexCount, const char* fileName, Mesh& mesh) {
    mesh.triangles.reserve(count);
    for (int i = 0; i < count; ++i) {
        unsigned a = 0, b = 0, c = 0;
        data.readU16(a);
        data.readU16(b);
        data.readU16(c);
        // Testing the largest index covers all three: with 4 vertices, the triangle 0, 3, 4 is
        // refused because 4 >= 4. A mesh without vertices can have no triangles.
        unsigned largest = a > b ? (a > c ? a : c) : (b > c ? b : c);
        if (largest >= static_cast<unsigned>(vertexCount)) {
            Util::printf("MeshFileReader::read()  mesh \"%s\" in \"%s\" has triangle index %u of only %d vertices; "
                         "reading stops\n",
                         mesh.name.getText(), fileName, largest, vertexCount);
            return false;
        }
        mesh.triangles.append(Triangle{static_cast<int>(a), static_cast<int>(b), static_cast<int>(c)});
    }
    return true;
}

// False (logged) for a count that is not one per vertex, or when the data ends inside the coordinates.
bool MeshFileReader::readTexCoords(MeshFileBytes& data, int vertexCount, const char* fileName, Mesh& mesh) {
    unsigned count = 0;
    // This count lies behind the triangles and was not part of the check in readRecord(), so it
    // needs one of its own.
    if (!data.readU16(count) || static_cast<long long>(count) * TexCoordBytes > data.getRemaining()) {
        logCutShort(fileName, mesh.name);
        return false;
    }
    // Coordinate i belongs to position i, so the lists must be equally long; even a count of 0 is
    // refused when the mesh has vertices.
    if (static_cast<int>(count) != vertexCount) {
        Util::printf("MeshFileReader::read()  mesh \"%s\" in \"%s\" has %u texture coordinates for %d vertices; "
                     "reading stops\n",
                     mesh.name.getText(), fileName, count, vertexCount);
        return false;
    }
    mesh.texCoords.reserve(static_cast<int>(count));
    for (unsigned i = 0; i < count; ++i) {
        TexCoord t;
        data.readFloat(t.u);
        data.readFloat(t.v);
        mesh.texCoords.append(t);
    }
    return true;
}

} // namespace wv
} // namespace kw
