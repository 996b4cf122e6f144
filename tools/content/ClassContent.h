// One installed picture frame class: its figure, materials and clips, written into the library folder as the
// class file, the enciphered skeleton and mesh files, the class archive with the motion files, and the
// default pictures.
#pragma once

#include "tools/content/Choreography.h"
#include "tools/content/FigureDesign.h"
#include "tools/artwork/Raster.h"

#include <string>
#include <vector>

namespace kw {
namespace wv {
class PictureFrameDescription;
} // namespace wv
} // namespace kw

namespace kw {
namespace wv {
namespace tools {

struct MaterialPlan {
    std::string name;
    float r, g, b;        // default colour, fractions of 1
    std::string texture;  // default picture (a file in the library folder)
};

struct PicturePlan {
    std::string file;
    Raster picture;
    int quality;
};

struct ClassPlan {
    std::string className;
    std::string classFile, meshFile, skeletonFile, archiveFile;
    FigureParams params;
    std::vector<MaterialPlan> materials;  // the first six get the configuration tool's colour buttons
    std::vector<ClipPlan> clips;
    ClipPlan preview;
    std::vector<PicturePlan> pictures;

    static ClassPlan jiglet();
    static ClassPlan goldFrame();
};

class ClassContent {
public:
    explicit ClassContent(const ClassPlan& plan);

    // Writes every file of the class into dir; false (with a message on stderr) if anything fails.
    bool write(const std::string& dir) const;

    // The class as the configuration parser would read it, for making instances (caller owns it).
    PictureFrameDescription* makeDescription() const;

    const FigureModel& getModel() const { return _model; }
    // How far the motion files raise the figure above the rest pose stored in the mesh file: the rest pose
    // must fit the mesh file's range of +-1, the dancing figure stands where the cameras look.
    float getLift() const { return _lift; }

    std::string skeletonText() const;

private:
    bool writeSkeleton(const std::string& path) const;
    bool writeMeshes(const std::string& path) const;
    bool writeArchive(const std::string& path) const;
    bool writeClassFile(const std::string& path) const;
    void writeBone(std::string& out, int index, int depth) const;

    ClassPlan _plan;
    FigureModel _model;  // in the mesh file's space (lifted down)
    Vector3f _hipsDance; // where the motion files put the hips at rest
    float _lift;
};

} // namespace tools
} // namespace wv
} // namespace kw
