// Drawing a deformable mesh with OpenGL 1.1 vertex arrays: one glDrawElements a frame.
#include "figure/DeformableMesh.h"

#include "figure/GLTexture.h"
#include "foundation/GL.h"

namespace kw {
namespace wv {

// A mesh file may carry fewer coordinates than vertices; OpenGL would then read past the array.
bool DeformableMesh::hasTextureCoordinates() const {
    return _texCoords.getCount() >= _vertexCount;
}

void DeformableMesh::render() {
    // The vertex alpha scales the colour and the destination is overwritten: the frame's opacity fades towards black.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ZERO);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, sizeof(Vertex), &_vertices[0]._position);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(Vertex), _vertices[0]._color);
    glEnable(GL_CULL_FACE);
    bool textured = _texture != nullptr && hasTextureCoordinates();
    if (textured) {
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, _texture->getId());
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glTexCoordPointer(2, GL_FLOAT, sizeof(TexCoord), _texCoords.getData());
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
    if (_indexedTriangles != _triangles.getCount()) {
        indexFaces(); // faces added after loading and not updated since
    }
    // The triangles of glBegin(GL_TRIANGLES) with glArrayElement per corner, in the same order, in one call.
    if (_shortCorners.getCount() > 0) {
        glDrawElements(GL_TRIANGLES, _shortCorners.getCount(), GL_UNSIGNED_SHORT, _shortCorners.getData());
    } else if (_longCorners.getCount() > 0) {
        glDrawElements(GL_TRIANGLES, _longCorners.getCount(), GL_UNSIGNED_INT, _longCorners.getData());
    }
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    if (textured) {
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}

} // namespace wv
} // namespace kw
