/*
 * Checks the mesh file format from both ends: MeshFileWriter builds files in memory, bytesOf turns
 * them into a string, and MeshFileReader parses that string into the list of a Meshes holder. The
 * well-formed cases compare the records read with what was written, both plain and enciphered. The
 * malformed cases cut the bytes, write records whose counts disagree, or patch a count, and expect
 * the complete records before the fault plus a log message. Those cases need the log access of
 * FigureFileTest, so they run on a fixture derived from it.
 */
#include "figure/MeshFileReader.h"

#include "figure/MeshFileWriter.h"
#include "tests/figure/PictureFrameTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace kw {
namespace wv {
namespace {

using testing::FigureFileTest;

// Owns the meshes a read puts in its list. The list holds raw pointers, so the destructor deletes
// them, also when an ASSERT leaves a test early. References taken from the list are valid only
// while this object lives.
struct Meshes {
    Dar<MeshFileReader::Mesh*> list;
    ~Meshes() {
        for (int i = 0; i < list.getCount(); ++i) {
            delete list[i];
        }
    }
    int read(const std::string& bytes) {
        std::istringstream in(bytes);
        // The reader quotes this name in its log messages, and the huge count test looks for it
        // there.
        return MeshFileReader::read(in, "test.mesh", list);
    }
};

// A body of four vertices and two triangles, then a one-triangle panel.
void writeTwoMeshes(MeshFileWriter& writer) {
    writer.beginMesh("body", "skin");
    // These are raw signed 16-bit file coordinates with z up, where 32767 stands for 1.0. The body
    // becomes the unit square from (0, 0, 0) to (1, 1, 0) in model space.
    writer.addFileVertex(0, 0, 0);
    writer.addFileVertex(32767, 0, 0);
    writer.addFileVertex(32767, 0, 32767);
    writer.addFileVertex(0, 0, 32767);
    writer.addTriangle(0, 1, 2);
    writer.addTriangle(0, 2, 3);
    writer.addTexCoord(0.0f, 0.0f);
    writer.addTexCoord(1.0f, 0.0f);
    writer.addTexCoord(1.0f, 1.0f);
    writer.addTexCoord(0.0f, 1.0f);
    writer.beginMesh("panel", "face");
    writer.addFileVertex(-100, 200, -300);
    writer.addFileVertex(100, 200, -300);
    writer.addFileVertex(0, -32768, 0);
    writer.addTriangle(2, 1, 0);
    writer.addTexCoord(0.25f, 0.5f);
    writer.addTexCoord(0.75f, 0.5f);
    writer.addTexCoord(0.5f, 1.0f);
}

std::string bytesOf(const MeshFileWriter& writer, bool enciphered) {
    std::ostringstream out;
    writer.write(out, enciphered);
    return out.str();
}

void expectNear(const Vector3f& v, float x, float y, float z) {
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
    EXPECT_NEAR(v.z, z, 1e-6f);
}

TEST(MeshFileReader, ConvertsFileVerticesToModelSpaceWithYUp) {
    // Model (x, y, z) is file (x, z, -y) divided by 32767, so file z = -32767 comes out as model y
    // = -1.
    expectNear(MeshFileReader::convertPosition(32767, 0, -32767), 1.0f, -1.0f, 0.0f);
    expectNear(MeshFileReader::convertPosition(0, 32767, 0), 0.0f, 0.0f, -1.0f);
    expectNear(MeshFileReader::convertPosition(0, 0, 32767), 0.0f, 1.0f, 0.0f);
    // The divisor is 32767 and not 32768, so the lowest 16-bit value falls just past -1: -32768 /
    // 32767 = -1.0000305.
    expectNear(MeshFileReader::convertPosition(-32768, 0, 0), -1.0000305f, 0.0f, 0.0f);
    // The writer's inverse lands on the same file vertex.
    int x, y, z;
    MeshFileWriter::toFileVertex(MeshFileReader::convertPosition(1234, -5678, 32767), x, y, z);
    EXPECT_EQ(x, 1234);
    EXPECT_EQ(y, -5678);
    EXPECT_EQ(z, 32767);
}

TEST(MeshFileReader, ReadsEveryRecordInFileOrder) {
    MeshFileWriter writer;
    writeTwoMeshes(writer);
    Meshes meshes;
    ASSERT_EQ(meshes.read(bytesOf(writer, false)), 2);
    ASSERT_EQ(meshes.list.getCount(), 2);

    const MeshFileReader::Mesh& body = *meshes.list[0];
    EXPECT_TRUE(body.name == "body");
    EXPECT_TRUE(body.material == "skin");
    ASSERT_EQ(body.positions.getCount(), 4);
    // Vertex 2 was written as (32767, 0, 32767); its file z has become model y.
    expectNear(body.positions[2], 1.0f, 1.0f, 0.0f);
    ASSERT_EQ(body.triangles.getCount(), 2);
    EXPECT_EQ(body.triangles[1].a, 0);
    EXPECT_EQ(body.triangles[1].b, 2);
    EXPECT_EQ(body.triangles[1].c, 3);
    ASSERT_EQ(body.texCoords.getCount(), 4);
    EXPECT_EQ(body.texCoords[2].u, 1.0f);
    EXPECT_EQ(body.texCoords[2].v, 1.0f);

    const MeshFileReader::Mesh& panel = *meshes.list[1];
    EXPECT_TRUE(panel.name == "panel");
    EXPECT_TRUE(panel.material == "face");
    ASSERT_EQ(panel.positions.getCount(), 3);
    Vector3f expected = MeshFileReader::convertPosition(-100, 200, -300);
    // Compared exactly, because the expected value comes from convertPosition itself and the
    // record must yield the very same floats.
    EXPECT_EQ(panel.positions[0].x, expected.x);
    EXPECT_EQ(panel.positions[0].y, expected.y);
    EXPECT_EQ(panel.positions[0].z, expected.z);
    EXPECT_EQ(panel.triangles[0].a, 2);
    EXPECT_EQ(panel.texCoords[0].u, 0.25f);
}

TEST(MeshFileReader, EncipheredFileGivesTheSameMeshes) {
    MeshFileWriter writer;
    writeTwoMeshes(writer);
    std::string plain = bytesOf(writer, false);
    std::string secret = bytesOf(writer, true);
    // Enciphering puts a four-byte marker in front and keeps the length of the rest, so an offset
    // in the plain file moves by 4.
    ASSERT_EQ(secret.size(), plain.size() + 4);
    EXPECT_EQ(secret.substr(0, 4), "kwcr");
    EXPECT_NE(secret.substr(4), plain); // really enciphered

    Meshes a, b;
    ASSERT_EQ(a.read(plain), 2);
    ASSERT_EQ(b.read(secret), 2);
    for (int m = 0; m < 2; ++m) {
        const MeshFileReader::Mesh& x = *a.list[m];
        const MeshFileReader::Mesh& y = *b.list[m];
        EXPECT_TRUE(x.name == y.name);
        EXPECT_TRUE(x.material == y.material);
        ASSERT_EQ(x.positions.getCount(), y.positions.getCount());
        // Texture coordinates can share the loop over the positions, since the reader refuses a
        // mesh that has a different number of them.
        for (int i = 0; i < x.positions.getCount(); ++i) {
            EXPECT_EQ(x.positions[i].x, y.positions[i].x);
            EXPECT_EQ(x.positions[i].y, y.positions[i].y);
            EXPECT_EQ(x.positions[i].z, y.positions[i].z);
            EXPECT_EQ(x.texCoords[i].u, y.texCoords[i].u);
            EXPECT_EQ(x.texCoords[i].v, y.texCoords[i].v);
        }
        ASSERT_EQ(x.triangles.getCount(), y.triangles.getCount());
        for (int i = 0; i < x.triangles.getCount(); ++i) {
            EXPECT_EQ(x.triangles[i].c, y.triangles[i].c);
        }
    }
}

TEST(MeshFileReader, EmptyFileHasNoMeshes) {
    Meshes meshes;
    EXPECT_EQ(meshes.read(""), 0);
    // A marker with nothing behind it is an enciphered file without records, not a cut one.
    EXPECT_EQ(meshes.read("kwcr"), 0);
}

class MeshFileReaderMalformed : public FigureFileTest {};

// Every way of cutting the file keeps exactly the records that are complete, and never reads past the data.
TEST_F(MeshFileReaderMalformed, FileCutAnywhereKeepsTheCompleteRecords) {
    MeshFileWriter first;
    writeTwoMeshes(first);
    std::string whole = bytesOf(first, false);
    // The body record is the first 2 + 4 + 4 * 6 + 2 * 6 + 2 + 4 * 8 + 5 bytes.
    const size_t bodyEnd = 1 + 4 + 4 + 4 * 6 + 2 * 6 + 2 + 4 * 8 + 1 + 4;
    for (bool enciphered : {false, true}) {
        std::string bytes = bytesOf(first, enciphered);
        // bodyEnd is 84: name 1 + 4, two counts 4, vertices 24, triangles 12, coordinate count 2,
        // coordinates 32, material 1 + 4. The marker comes on top, so the body is complete from 84
        // bytes in a plain file and from 88 in an enciphered one.
        size_t marker = enciphered ? 4 : 0;
        // Starts one byte past the marker, because no record bytes at all would be an empty file,
        // which is not reported as cut.
        for (size_t n = marker + 1; n < bytes.size(); ++n) {
            clearLog();
            Meshes meshes;
            int expected = n - marker >= bodyEnd ? 1 : 0;
            EXPECT_EQ(meshes.read(bytes.substr(0, n)), expected) << "cut at " << n;
            // A cut exactly between the two records leaves a well-formed file with one mesh, so no
            // message is due there.
            if (n - marker != bodyEnd) {
                EXPECT_TRUE(logged("ends inside mesh")) << "cut at " << n;
            }
        }
    }
    Meshes all;
    EXPECT_EQ(all.read(whole), 2);
}

// Hand-made records whose counts do not fit their data.
TEST_F(MeshFileReaderMalformed, RecordsThatContradictThemselvesEndTheReading) {
    // Pairs a function that writes one contradictory mesh with the message the reader must log for
    // it.
    struct Case {
        const char* what;
        void (*build)(MeshFileWriter&);
        const char* message;
    };
    const Case cases[] = {
        {"triangle index past the vertices",
         [](MeshFileWriter& w) {
             w.beginMesh("bad", "m");
             w.addFileVertex(0, 0, 0);
             w.addFileVertex(1, 0, 0);
             w.addFileVertex(0, 1, 0);
             // Indices count from 0, so with three vertices 3 is the first one out of range.
             w.addTriangle(0, 1, 3);
             for (int i = 0; i < 3; ++i) {
                 w.addTexCoord(0.0f, 0.0f);
             }
         },
         "has triangle index 3 of only 3 vertices"},
        {"fewer texture coordinates than vertices",
         [](MeshFileWriter& w) {
             w.beginMesh("bad", "m");
             w.addFileVertex(0, 0, 0);
             w.addFileVertex(1, 0, 0);
             w.addFileVertex(0, 1, 0);
             w.addTriangle(0, 1, 2);
             w.addTexCoord(0.0f, 0.0f);
         },
         "has 1 texture coordinates for 3 vertices"},
        {"more texture coordinates than vertices",
         [](MeshFileWriter& w) {
             w.beginMesh("bad", "m");
             w.addTexCoord(0.0f, 0.0f);
         },
         "has 1 texture coordinates for 0 vertices"},
    };
    for (const Case& c : cases) {
        clearLog();
        MeshFileWriter writer;
        // A mesh without any data is valid: 0 texture coordinates match 0 vertices.
        writer.beginMesh("good", "skin");
        c.build(writer);
        writer.beginMesh("after", "skin"); // never reached
        Meshes meshes;
        // The record after the bad one is well formed, so a result of 1 shows that reading stops
        // at the fault instead of skipping over it.
        EXPECT_EQ(meshes.read(bytesOf(writer, false)), 1) << c.what;
        EXPECT_TRUE(meshes.list[0]->name == "good") << c.what;
        EXPECT_TRUE(logged(c.message)) << c.what << ": " << log();
    }
}

TEST_F(MeshFileReaderMalformed, HugeCountsOnLittleDataAreRefusedBeforeAllocating) {
    // name "x", 65535 vertices, 65535 triangles, then only a few bytes.
    std::string bytes("\x01x\xff\xff\xff\xff\x01\x02\x03\x04", 10);
    Meshes meshes;
    // 65535 vertices of 6 bytes need 393210 bytes and four are left, so the count alone is enough
    // to refuse the record.
    EXPECT_EQ(meshes.read(bytes), 0);
    EXPECT_TRUE(logged("\"test.mesh\" ends inside mesh \"x\""));

    // A texture coordinate count far beyond the data.
    MeshFileWriter writer;
    writer.beginMesh("y", "m");
    std::string record = bytesOf(writer, false); // 1+1, 2, 2, texcoord count 0, material 1+1
    // Bytes 0 and 1 are the name, 2 to 5 the vertex and triangle counts, so 6 and 7 are the
    // texture coordinate count. With both at 0xff it is 65535 in either byte order.
    record[6] = '\xff';
    record[7] = '\xff';
    Meshes other;
    EXPECT_EQ(other.read(record), 0);
    // The count also disagrees with the 0 vertices, but the message wanted is the one about
    // missing data, so the length has to be checked first.
    EXPECT_TRUE(logged("ends inside mesh \"y\""));
}

} // namespace
} // namespace wv
} // namespace kw
