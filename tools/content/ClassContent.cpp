// Skeleton and mesh files are enciphered (marker, then the file key) like the product's own class files; the
// class file stays plain text, and the motions go into the class archive.
#include "tools/content/ClassContent.h"

#include "tools/content/Pictures.h"

#include "archive/ArchiveBuilder.h"
#include "archive/EncipheredFile.h"
#include "description/PictureFrameDescription.h"
#include "figure/MeshFileWriter.h"
#include "figure/MotionFileWriter.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace kw {
namespace wv {
namespace tools {

namespace {

const float MeshLimit = 0.98f;  // the mesh file holds +-1; keep a little room for rounding

// Four decimals are fixed, so 0.23 becomes "0.2300", and a magnitude below 0.00005 comes out as
// zero.
std::string number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.4f", v);
    return buffer;
}

std::string vector3(const Vector3f& v) { return "( " + number(v.x) + " " + number(v.y) + " " + number(v.z) + " )"; }

// The text goes out with its explicit length, so its bytes are written as they are. A failure is
// reported here with the path; callers only have to pass the result on.
bool writeEnciphered(const std::string& path, const std::string& text) {
    bool written = EncipheredFile::create(path.c_str(), [&text](std::ostream& out) {
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    });
    if (!written) {
        std::fprintf(stderr, "Couldn't write %s\n", path.c_str());
    }
    return written;
}

// Writes one rotation track per animated bone, then a single position track for the hips. Both
// loops must sample the same times, or the shift of the hips would drift against the joints.
void writeMotion(const ClipPlan& clip, const Vector3f& hipsRest, std::ostream& out) {
    MotionFileWriter writer;
    // Rounding keeps a quotient that lands just below a whole number from losing its last step. A
    // clip of 6 s with keys every 0.2 s gives 30 steps, so 31 keys, since both ends are keyed.
    int keys = static_cast<int>(std::lround(clip.duration / clip.keyStep));
    for (const std::string& bone : Choreography::getAnimatedBones()) {
        auto alias = clip.trackNames.find(bone);
        // The alias changes only the name written to the file; the pose is still looked up by bone
        // name further down. The second argument is 0 for this rotation track and 1 for the
        // position track below.
        writer.beginTrack(alias == clip.trackNames.end() ? bone.c_str() : alias->second.c_str(), 0);
        for (int k = 0; k <= keys; ++k) {
            // The last key takes the duration itself rather than a multiple of the step, which can
            // miss it by a rounding error. The envelope reaches zero exactly there.
            float t = k == keys ? clip.duration : k * clip.keyStep;
            Pose p = clip.pose(t);
            // A bone the pose doesn't mention keeps these zero angles and is keyed all the same.
            // No dance moves the neck, for instance, yet it gets a full track and so is brought
            // back to rest.
            JointAngles a;
            auto j = p.joints.find(bone);
            if (j != p.joints.end()) a = j->second;
            writer.addRotationKey(t, a.ax, a.ay, a.az);
        }
    }
    writer.beginTrack("hips", 1);
    for (int k = 0; k <= keys; ++k) {
        float t = k == keys ? clip.duration : k * clip.keyStep;
        // Position keys are absolute: the rest position of the hips plus the clip's offset, not
        // the offset alone.
        Vector3f p = hipsRest;
        p.add(clip.pose(t).hipsOffset);
        writer.addPositionKey(t, p);
    }
    writer.write(out);
}

} // namespace

// Builds the figure where it should stand while dancing, then lowers the stored model just enough
// to fit under MeshLimit. With a top at 1.10 the lift is 0.12 and the whole model, bones included
// in the skeleton file, must be read as the lowered rest pose.
ClassContent::ClassContent(const ClassPlan& plan) : _plan(plan) {
    FigureDesign design(plan.params);
    _model = design.build();
    Vector3f lo, hi;
    _model.getBounds(lo, hi);
    // Only the top is tested. Lowering the figure can push its feet below -1, and write() is where
    // that gets refused.
    _lift = hi.y > MeshLimit ? hi.y - MeshLimit : 0.0f;
    _model.translate(Vector3f(0, -_lift, 0));
    // Taken from the design and not from the lowered model, so the motion files put the hips back
    // up by _lift.
    _hipsDance = design.getHipsPosition();
}

// Checks the model before the first file is opened, so a figure that doesn't fit leaves the folder
// untouched. After that, a failed file doesn't stop the others; the result is true only if all of
// them succeeded.
bool ClassContent::write(const std::string& dir) const {
    Vector3f lo, hi;
    _model.getBounds(lo, hi);
    bool finite = true;
    for (const ModelMesh& m : _model.meshes) {
        // Not-a-number values need their own test, because comparisons with them are false and the
        // range check below would let them pass. Summing the three coordinates is enough: an
        // infinity or a NaN in one of them makes the sum non-finite.
        for (const Vector3f& p : m.positions) finite = finite && std::isfinite(p.x + p.y + p.z);
        for (float uv : m.uvs) finite = finite && std::isfinite(uv);
    }
    if (!finite || lo.x < -1 || lo.y < -1 || lo.z < -1 || hi.x > 1 || hi.y > 1 || hi.z > 1) {
        std::fprintf(stderr, "%s does not fit the mesh file's range\n", _plan.className.c_str());
        return false;
    }
    bool ok = writeSkeleton(dir + "/" + _plan.skeletonFile);
    // The call stands before "&& ok" on purpose. The other way round, short-circuiting would skip
    // this file once an earlier one had failed.
    ok = writeMeshes(dir + "/" + _plan.meshFile) && ok;
    ok = writeArchive(dir + "/" + _plan.archiveFile) && ok;
    ok = writeClassFile(dir + "/" + _plan.classFile) && ok;
    for (const PicturePlan& p : _plan.pictures) {
        ok = Pictures::saveJpeg(p.picture, dir + "/" + p.file, p.quality) && ok;
    }
    // The clip count adds one for the preview, which is kept apart from the dances but goes into
    // the same archive.
    std::printf("%s: %zu bones, %zu meshes, %d vertices, %zu clips, lifted by %.3f\n", _plan.className.c_str(),
                _model.bones.size(), _model.meshes.size(), _model.getVertexCount(), _plan.clips.size() + 1, _lift);
    return ok;
}

// Writes a bone with its skin shapes and then, before the closing brace, its children by
// recursion. The nesting carries the hierarchy, while depth only sets the indentation. Parent
// links must form a tree, since a cycle would never end.
void ClassContent::writeBone(std::string& out, int index, int depth) const {
    const ModelBone& b = _model.bones[index];
    std::string pad(depth * 2, ' ');
    out += pad + "BONE " + b.name + " {\n";
    out += pad + "  POSITION " + vector3(b.position) + "\n";
    out += pad + "  END_POSITION " + vector3(b.endPosition) + "\n";
    for (const SkinShape& s : b.shapes) {
        // Shapes without a mesh filter get no braces at all rather than an empty pair.
        std::string meshes = s.meshes.empty() ? "" : " { " + s.meshes + " }";
        if (s.kind == SkinShape::Box) {
            out += pad + "  BOX " + vector3(s.a) + " " + vector3(s.b) + " " + number(s.weight) + meshes + "\n";
        } else if (s.kind == SkinShape::Sphere) {
            out += pad + "  SPHERE " + vector3(s.a) + " " + number(s.inner) + " " + number(s.outer) + " " +
                   number(s.weight) + meshes + "\n";
        } else {
            out += pad + "  CAPSULE " + vector3(s.a) + " " + vector3(s.b) + " " + number(s.inner) + " " +
                   number(s.outer) + " " + number(s.weight) + meshes + "\n";
        }
    }
    for (size_t i = 0; i < _model.bones.size(); ++i) {
        if (_model.bones[i].parent == index) writeBone(out, static_cast<int>(i), depth + 1);
    }
    out += pad + "}\n";
}

std::string ClassContent::skeletonText() const {
    std::string text;
    // Bone 0 has to be the root, which holds because FigureDesign adds the hips first. A second
    // bone without a parent wouldn't be reached from here.
    writeBone(text, 0, 0);
    return text;
}

bool ClassContent::writeSkeleton(const std::string& path) const { return writeEnciphered(path, skeletonText()); }

bool ClassContent::writeMeshes(const std::string& path) const {
    MeshFileWriter writer;
    for (const ModelMesh& m : _model.meshes) {
        // One mesh over the limit gives up the whole file: the writer is asked to write only after
        // the loop, so no shortened mesh file is produced.
        if (m.getVertexCount() > 65535) {
            std::fprintf(stderr, "mesh %s has too many vertices\n", m.name.c_str());
            return false;
        }
        writer.beginMesh(m.name.c_str(), m.material.c_str());
        for (const Vector3f& p : m.positions) writer.addVertex(p);
        // Adding to the index instead of subtracting from the size matters for an empty list,
        // where the unsigned size minus 2 would wrap round to a huge number. An incomplete triple
        // at the end is ignored.
        for (size_t i = 0; i + 2 < m.triangles.size(); i += 3) {
            writer.addTriangle(m.triangles[i], m.triangles[i + 1], m.triangles[i + 2]);
        }
        for (size_t i = 0; i + 1 < m.uvs.size(); i += 2) writer.addTexCoord(m.uvs[i], m.uvs[i + 1]);
    }
    return writer.write(path.c_str(), true);
}

// Packs the motion of each dance and of the preview under the clip's name. The class file refers
// to clips by these same names, so the two must agree. If a clip can't be added, the function
// returns before archive.write().
bool ClassContent::writeArchive(const std::string& path) const {
    ArchiveBuilder archive(path.c_str());
    Vector3f hips = _hipsDance;  // motion files work in the dancing (lifted) space
    std::vector<ClipPlan> clips = _plan.clips;
    clips.push_back(_plan.preview);
    for (const ClipPlan& clip : clips) {
        std::stringstream bytes(std::ios::in | std::ios::out | std::ios::binary);
        writeMotion(clip, hips, bytes);
        bytes.seekg(0);
        if (!archive.addFile(clip.name.c_str(), bytes)) return false;
    }
    return archive.write();
}

// Writes the statements that makeDescription() builds in memory; a change to one needs the same
// change in the other. Names stand in quotes because they may hold spaces, as "Gold Frame" does.
bool ClassContent::writeClassFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "Couldn't write %s\n", path.c_str());
        return false;
    }
    out << "// Picture frame class \"" << _plan.className << "\": the figure, its materials and its dances.\n";
    out << "PictureFrame \"" << _plan.className << "\"\n{\n";
    out << "    Mesh \"" << _plan.meshFile << "\"\n";
    out << "    Skeleton \"" << _plan.skeletonFile << "\"\n";
    out << "    Archive \"" << _plan.archiveFile << "\"\n\n";
    for (const MaterialPlan& m : _plan.materials) {
        out << "    Color \"" << m.name << "\" " << number(m.r) << " " << number(m.g) << " " << number(m.b) << "\n";
    }
    out << "\n";
    for (const MaterialPlan& m : _plan.materials) {
        out << "    Texture \"" << m.name << "\" \"" << m.texture << "\"\n";
    }
    out << "\n";
    // The preview isn't listed among the weighted dances; it has its own statement below.
    for (const ClipPlan& c : _plan.clips) {
        out << "    Animation \"" << c.name << "\" " << number(c.weight) << "\n";
    }
    out << "    PreviewAnimation \"" << _plan.preview.name << "\"\n}\n";
    // Closing flushes the buffered text, so a full disk may show only now. The stream is therefore
    // tested after the close.
    out.close();
    return static_cast<bool>(out);
}

// Goes through materials and clips in the order of the class file. Weights are passed unrounded
// here, while the file holds them to four decimals.
PictureFrameDescription* ClassContent::makeDescription() const {
    PictureFrameDescription* d = new PictureFrameDescription();
    d->setClassName(_plan.className.c_str());
    d->setMeshFile(_plan.meshFile.c_str());
    d->setSkeletonFile(_plan.skeletonFile.c_str());
    d->setArchive(_plan.archiveFile.c_str());
    for (const MaterialPlan& m : _plan.materials) {
        // The same conversion the configuration parser applies to a Color statement.
        Color c{Color::fractionToByte(m.r), Color::fractionToByte(m.g), Color::fractionToByte(m.b), 255};
        d->addMaterialColor(m.name.c_str(), c);
        d->appendMaterialTexture(m.name.c_str(), m.texture.c_str());
    }
    for (const ClipPlan& c : _plan.clips) d->appendAnimation(c.name.c_str(), c.weight);
    d->setPreviewAnimation(_plan.preview.name.c_str());
    return d;
}

// Leaves the figure's measurements at the defaults of FigureParams. Arms, legs, shoes and hair
// share one cloth picture and differ by their colours. Each texture named in the materials must
// also appear among the pictures, or write() won't produce it.
ClassPlan ClassPlan::jiglet() {
    ClassPlan s;
    s.className = "Jiglet";
    s.classFile = "Jiglet.cfg";
    s.meshFile = "Jiglet.msh";
    s.skeletonFile = "Jiglet.skl";
    s.archiveFile = "Jiglet.pfa";
    s.materials = {{"frame", 1.0f, 0.55f, 0.12f, "jigletFrame.jpg"}, {"skin", 1.0f, 0.82f, 0.66f, "jigletHead.jpg"},
                   {"arms", 0.2f, 0.55f, 0.95f, "jigletCloth.jpg"},  {"legs", 0.22f, 0.28f, 0.62f, "jigletCloth.jpg"},
                   {"shoes", 0.86f, 0.16f, 0.16f, "jigletCloth.jpg"}, {"hair", 0.5f, 0.28f, 0.1f, "jigletCloth.jpg"},
                   {"face", 1.0f, 1.0f, 1.0f, "jigletFace.jpg"}};
    s.clips = Choreography::danceClips("", 1.0f);
    s.preview = Choreography::previewClip("");
    s.pictures = {{"jigletFrame.jpg", Pictures::frame(false), 90},
                  {"jigletHead.jpg", Pictures::head(false), 90},
                  {"jigletCloth.jpg", Pictures::cloth(0.0f), 90},
                  {"jigletFace.jpg", Pictures::placeholder(false), 90}};
    return s;
}

// Changes the proportions and renames four materials. The names given to the params must match
// those in the materials list, since that is how a mesh finds its colour and texture.
ClassPlan ClassPlan::goldFrame() {
    ClassPlan s;
    s.className = "Gold Frame";
    s.classFile = "GoldFrame.cfg";
    s.meshFile = "GoldFrame.msh";
    s.skeletonFile = "GoldFrame.skl";
    s.archiveFile = "GoldFrame.pfa";
    FigureParams& p = s.params;
    p.panelHalf = 0.23f;
    p.border = 0.085f;
    p.frameBack = -0.06f;
    p.frameLip = 0.055f;
    p.frameCrown = 0.1f;
    p.panelZ = 0.03f;
    p.headRadius = 0.072f;
    p.neckRadius = 0.025f;
    p.headGap = 0.02f;
    p.hat = true;
    p.armRadius = 0.026f;
    p.handRadius = 0.036f;
    p.upperArm = 0.22f;
    p.lowerArm = 0.19f;
    p.legRadius = 0.03f;
    p.hipX = 0.1f;
    p.upperLeg = 0.17f;
    p.lowerLeg = 0.155f;
    p.shoeRadii = Vector3f(0.045f, 0.035f, 0.08f);
    p.armMaterial = "sleeves";
    p.legMaterial = "trousers";
    p.shoeMaterial = "boots";
    p.headwearMaterial = "hat";
    s.materials = {{"frame", 1.0f, 0.8f, 0.3f, "goldFrame.jpg"},      {"skin", 0.96f, 0.78f, 0.64f, "goldHead.jpg"},
                   {"sleeves", 0.58f, 0.1f, 0.22f, "goldCloth.jpg"},  {"trousers", 0.14f, 0.14f, 0.18f, "goldCloth.jpg"},
                   {"boots", 0.4f, 0.22f, 0.1f, "goldCloth.jpg"},     {"hat", 0.12f, 0.12f, 0.14f, "goldCloth.jpg"},
                   {"face", 1.0f, 1.0f, 1.0f, "goldFace.jpg"}};
    // The same dances, a little more dignified, under names of its own so both classes can share a scene.
    std::vector<ClipPlan> all = Choreography::danceClips("gold_", 0.8f);
    // The result follows the order of the names asked for, and the indexes below rely on that: 0
    // is sway, 1 wave, 2 twist, 3 spin. A name that matches no clip is skipped silently, which
    // would shift the later indexes or leave clips[3] out of range.
    s.clips = Choreography::select(all, {"sway.mot", "wave.mot", "twist.mot", "spin.mot"}, "gold_");
    // These replace the weights from danceClips. They add up to 2.5, so the sway has a share of
    // 1.0 / 2.5, or 40 %.
    s.clips[0].weight = 1.0f;
    s.clips[1].weight = 0.7f;
    s.clips[2].weight = 0.5f;
    s.clips[3].weight = 0.3f;
    s.preview = Choreography::previewClip("gold_");
    s.pictures = {{"goldFrame.jpg", Pictures::frame(true), 90},
                  {"goldHead.jpg", Pictures::head(true), 90},
                  {"goldCloth.jpg", Pictures::cloth(0.06f), 90},
                  {"goldFace.jpg", Pictures::placeholder(true), 90}};
    return s;
}

} // namespace tools
} // namespace wv
} // namespace kw
