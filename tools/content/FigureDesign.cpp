// Skinning: every mesh is weighted only by the bones that should move it (mesh filters), and neighbouring
// capsules overlap at each joint so that the skin blends from one bone to the next instead of creasing.
#include "tools/content/FigureDesign.h"

#include "tools/content/MeshBuilder.h"

#include <cmath>

namespace kw {
namespace wv {
namespace tools {

namespace {

// Fills in the fields for all three kinds, including those a kind has no use for: a box gets zero
// radii and a sphere its centre twice, and neither is written to the skeleton file.
void addShape(ModelBone& b, SkinShape::Kind kind, const Vector3f& a, const Vector3f& c, float inner, float outer,
              float weight, const std::string& meshes) {
    SkinShape s;
    s.kind = kind;
    s.a = a;
    s.b = c;
    s.inner = inner;
    s.outer = outer;
    s.weight = weight;
    s.meshes = meshes;
    b.shapes.push_back(s);
}

void capsule(ModelBone& b, const Vector3f& a, const Vector3f& c, float inner, float outer, const std::string& meshes,
             float weight = 1.0f) {
    addShape(b, SkinShape::Capsule, a, c, inner, outer, weight, meshes);
}

// Corners go in as lowest and highest. Unlike the two helpers beside it, this one takes the weight
// before the mesh filter and has no default for it.
void box(ModelBone& b, const Vector3f& lo, const Vector3f& hi, float weight, const std::string& meshes) {
    addShape(b, SkinShape::Box, lo, hi, 0, 0, weight, meshes);
}

void sphere(ModelBone& b, const Vector3f& centre, float inner, float outer, const std::string& meshes,
            float weight = 1.0f) {
    addShape(b, SkinShape::Sphere, centre, centre, inner, outer, weight, meshes);
}

// Spaces rings evenly from top to bottom, no further apart than spacing, with the radius changing
// linearly. A span of 0.052 at spacing 0.02 gives ceil(2.6) + 1 = 4 rings about 0.017 apart. The
// minimum of two keeps n - 1 from being zero in the division. Long limbs need these rings in
// between, as a tube can bend only where it has vertices.
std::vector<TubeRing> rings(float top, float bottom, float rTop, float rBottom, float spacing) {
    int n = std::max(2, static_cast<int>(std::ceil((top - bottom) / spacing)) + 1);
    std::vector<TubeRing> out;
    for (int i = 0; i < n; ++i) {
        float t = float(i) / (n - 1);
        out.push_back(TubeRing{top + (bottom - top) * t, rTop + (rBottom - rTop) * t});
    }
    return out;
}

// The back of the head texture is plain skin: hands and neck sample it there.
const UvRect PlainSkin{0.0f, 0.45f, 0.05f, 0.55f};
const UvRect WholeTexture{0, 0, 1, 1};

} // namespace

// Must stay equal to the start of the "hips" bone in buildSkeleton, because the motion files place
// the hips here.
Vector3f FigureDesign::getHipsPosition() const { return Vector3f(0, hipY(), 0); }

// Repeats the leg chain of buildSkeleton and the shoe centre of buildLegs, 0.02 below the ankle,
// so all three change together. For the gold frame the drop from the hips is 0.02 + 0.17 + 0.155 +
// 0.02 + 0.035 = 0.4.
float FigureDesign::getFeetBottom() const {
    return hipY() - 0.02f - _p.upperLeg - _p.lowerLeg - 0.02f - _p.shoeRadii.y;
}

// Bones and meshes are linked by name alone: the skin shapes set up in the first step list meshes
// that later steps create. Renaming a mesh means changing those filters too.
FigureModel FigureDesign::build() const {
    FigureModel m;
    buildSkeleton(m);
    buildTorso(m);
    buildHead(m);
    buildArms(m);
    buildLegs(m);
    return m;
}

// Lays out the bones in the rest pose, arms and legs hanging straight down, and then attaches the
// skin shapes. Parents are added before their children, and the hips come first because the
// skeleton text starts from bone 0.
void FigureDesign::buildSkeleton(FigureModel& m) const {
    float ft = frameTop(), fb = frameBottom(), cy = _p.panelCentreY;
    float sx = shoulderX(), sy = shoulderY();
    float elbow = sy - _p.upperArm, wrist = elbow - _p.lowerArm;
    // Joint heights run down from the hips. With the gold frame's lengths the leg starts 0.02
    // below the hips, the knee is 0.19 below and the ankle 0.345. buildArms and buildLegs derive
    // the same heights again, so the formulas must agree.
    float legTop = hipY() - 0.02f, knee = legTop - _p.upperLeg, ankle = knee - _p.lowerLeg;
    m.addBone("hips", "", Vector3f(0, hipY(), 0), Vector3f(0, fb + 0.14f, 0));
    m.addBone("abdomen", "hips", Vector3f(0, fb + 0.14f, 0), Vector3f(0, cy, 0));
    m.addBone("chest", "abdomen", Vector3f(0, cy + 0.02f, 0), Vector3f(0, ft - 0.02f, 0));
    m.addBone("neck", "chest", Vector3f(0, ft - 0.02f, 0), Vector3f(0, ft + 0.02f, 0));
    m.addBone("head", "neck", Vector3f(0, ft + 0.01f, 0), Vector3f(0, headCentreY() + _p.headRadius, 0));
    for (int side = 0; side < 2; ++side) {
        const char* s = side == 0 ? "left" : "right";
        float k = side == 0 ? 1.0f : -1.0f;  // the figure's left is at +x: it faces the viewer
        std::string n(s);
        // The collar ends exactly where the upper arm begins, so raising the arm turns it about
        // the shoulder.
        m.addBone(n + "Collar", "chest", Vector3f(k * 0.12f, sy, 0), Vector3f(k * sx, sy, 0));
        m.addBone(n + "UpperArm", n + "Collar", Vector3f(k * sx, sy, 0), Vector3f(k * sx, elbow, 0));
        m.addBone(n + "LowerArm", n + "UpperArm", Vector3f(k * sx, elbow, 0), Vector3f(k * sx, wrist, 0));
        // The hand isn't among the animated bones, so it gets no track and simply follows the
        // forearm.
        m.addBone(n + "Hand", n + "LowerArm", Vector3f(k * sx, wrist, 0),
                  Vector3f(k * sx, wrist - 2 * _p.handRadius, 0));
        m.addBone(n + "UpperLeg", "hips", Vector3f(k * _p.hipX, legTop, 0), Vector3f(k * _p.hipX, knee, 0));
        m.addBone(n + "LowerLeg", n + "UpperLeg", Vector3f(k * _p.hipX, knee, 0), Vector3f(k * _p.hipX, ankle, 0));
        m.addBone(n + "Foot", n + "LowerLeg", Vector3f(k * _p.hipX, ankle, 0),
                  Vector3f(k * _p.hipX, ankle - 0.03f, 0.08f));
    }

    // The frame bends a little along the spine: three overlapping capsules share its vertices.
    const std::string torso = "frame back photo";
    // The three segments leave gaps of 0.10 and 0.12 along the spine. Their outer radii of 0.42
    // and more reach well across these, which spreads a bend over the frame instead of folding it
    // at one height.
    capsule(m.bone("hips"), Vector3f(0, fb - 0.04f, 0), Vector3f(0, fb + 0.06f, 0), 0.05f, 0.42f, torso);
    capsule(m.bone("abdomen"), Vector3f(0, fb + 0.16f, 0), Vector3f(0, cy - 0.04f, 0), 0.05f, 0.42f, torso);
    capsule(m.bone("chest"), Vector3f(0, cy + 0.08f, 0), Vector3f(0, ft + 0.04f, 0), 0.10f, 0.46f, torso);
    // The top of the frame, where the arms hang, stays stiffer: it follows the chest a little more.
    float w = frameHalfWidth() + 0.02f;
    box(m.bone("chest"), Vector3f(-w, cy + 0.12f, -0.2f), Vector3f(w, ft + 0.02f, 0.2f), 0.3f, torso);
    // The neck mesh is shared by three bones: the chest holds its foot, the neck its middle and
    // the head its upper end.
    sphere(m.bone("chest"), Vector3f(0, ft - 0.05f, 0), 0.0f, 0.07f, "neck");
    capsule(m.bone("neck"), Vector3f(0, ft - 0.02f, 0), Vector3f(0, ft + 0.02f, 0), 0.02f, 0.08f, "neck");
    // No other shape lists these two meshes, so they move with the head alone and stay rigid. The
    // inner radius of 0.3 is generous: the gold frame's hat brim is only 1.35 * 0.072 = 0.097 wide
    // from the centre.
    sphere(m.bone("head"), Vector3f(0, headCentreY(), 0), 0.3f, 0.4f, "head hair");
    sphere(m.bone("head"), Vector3f(0, headCentreY() - 0.4f * _p.headRadius, 0), 0.0f, 0.07f, "neck");
    // Each limb mesh holds both sides and the filters can't tell them apart, so the outer radius
    // must stop short of the opposite limb. On the gold frame a leg at x = 0.1 reaches to 0.1 -
    // 0.11 = -0.01, while the nearest skin of the other leg is at -0.1 + 0.033 = -0.067. Check
    // this again when hipX gets smaller or the limbs thicker.
    float limbInner = 0.045f, limbOuter = 0.11f;
    for (int side = 0; side < 2; ++side) {
        std::string n(side == 0 ? "left" : "right");
        float k = side == 0 ? 1.0f : -1.0f;
        capsule(m.bone(n + "Collar"), Vector3f(k * (sx - 0.05f), sy, 0), Vector3f(k * sx, sy, 0), 0.0f, 0.08f, "arms");
        // Ends at the very point where the forearm's capsule begins, which centres the blend on
        // the elbow. The knee below is done in the same way.
        capsule(m.bone(n + "UpperArm"), Vector3f(k * sx, sy - 0.01f, 0), Vector3f(k * sx, elbow - 0.01f, 0),
                limbInner, limbOuter, "arms");
        capsule(m.bone(n + "LowerArm"), Vector3f(k * sx, elbow - 0.01f, 0), Vector3f(k * sx, wrist + 0.02f, 0),
                limbInner, limbOuter, "arms hands");
        sphere(m.bone(n + "Hand"), Vector3f(k * sx, wrist - _p.handRadius * 0.8f, 0), 0.06f, 0.1f, "hands arms");
        // A short piece at the top of the leg belongs to the hips, so the upper rim of the tube
        // doesn't swing fully with the thigh.
        capsule(m.bone("hips"), Vector3f(k * _p.hipX, legTop + 0.04f, 0), Vector3f(k * _p.hipX, legTop + 0.02f, 0),
                0.0f, 0.08f, "legs");
        capsule(m.bone(n + "UpperLeg"), Vector3f(k * _p.hipX, legTop + 0.01f, 0), Vector3f(k * _p.hipX, knee - 0.01f, 0),
                limbInner, limbOuter, "legs");
        capsule(m.bone(n + "LowerLeg"), Vector3f(k * _p.hipX, knee - 0.01f, 0), Vector3f(k * _p.hipX, ankle + 0.01f, 0),
                limbInner, limbOuter, "legs shoes");
        sphere(m.bone(n + "Foot"), Vector3f(k * _p.hipX, ankle - 0.02f, 0.03f), 0.10f, 0.13f, "shoes legs");
        // The whole shoe is stiff: it only ever bends at the ankle.
        const Vector3f& s = _p.shoeRadii;
        // The box is the shoe ellipsoid of buildLegs with a margin of 0.01 all round. Its x limits
        // are built around the mirrored centre rather than multiplied by k, which would swap the
        // low and high corners on the right side.
        box(m.bone(n + "Foot"), Vector3f(k * _p.hipX - s.x - 0.01f, ankle - 0.03f - s.y, 0.02f - s.z),
            Vector3f(k * _p.hipX + s.x + 0.01f, ankle - 0.01f + s.y, 0.04f + s.z), 1.0f, "shoes");
    }
}

// The border, the picture and the board behind it share one square opening, 2 * panelHalf wide and
// centred on panelCentreY. They differ in depth: on the gold frame the picture lies at 0.03 and
// the board at -0.06.
void FigureDesign::buildTorso(FigureModel& m) const {
    float ph = _p.panelHalf, cy = _p.panelCentreY;
    ModelMesh frame;
    frame.name = "frame";
    frame.material = _p.frameMaterial;
    FrameProfile profile{_p.border, _p.frameBack, _p.frameLip, _p.frameCrown, 8};
    MeshBuilder::frameBorder(frame, -ph, cy - ph, ph, cy + ph, profile, 10, 12);
    m.meshes.push_back(frame);

    ModelMesh photo;
    photo.name = "photo";
    photo.material = _p.faceMaterial;
    MeshBuilder::panel(photo, -ph, cy - ph, ph, cy + ph, _p.panelZ, 16, 16, true, WholeTexture);
    m.meshes.push_back(photo);

    ModelMesh back;
    back.name = "back";
    back.material = _p.frameMaterial;
    // A flat band of the border texture, so the board behind the picture reads as plain wood or metal.
    MeshBuilder::panel(back, -ph, cy - ph, ph, cy + ph, _p.frameBack, 4, 4, false, UvRect{0.2f, 0.96f, 0.8f, 0.99f});
    m.meshes.push_back(back);
}

void FigureDesign::buildHead(FigureModel& m) const {
    float r = _p.headRadius, hc = headCentreY(), ft = frameTop();
    ModelMesh head;
    head.name = "head";
    head.material = _p.skinMaterial;
    MeshBuilder::ellipsoid(head, Vector3f(0, hc, 0), Vector3f(r, r * 1.05f, r * 0.95f), 18, 24, WholeTexture);
    m.meshes.push_back(head);

    ModelMesh neck;
    neck.name = "neck";
    neck.material = _p.skinMaterial;
    // Both ends of the neck are buried, the upper one inside the head and the lower one 0.05 below
    // the frame's top, so the joins stay covered when the head tilts.
    MeshBuilder::tube(neck, 0, 0, rings(hc - 0.5f * r, ft - 0.05f, _p.neckRadius, _p.neckRadius * 1.1f, 0.03f), 12,
                      PlainSkin, false, false);
    m.meshes.push_back(neck);

    ModelMesh wear;
    wear.name = "hair";
    wear.material = _p.headwearMaterial;
    // Hat and hair are alternatives under the same mesh name, "hair", which is the name the head's
    // skin sphere filters by.
    if (_p.hat) {
        // The brim sits 0.72 of the head radius above the centre. On the gold frame that is 0.052,
        // and the crown's top at 0.112 clears the top of the head at 1.05 * 0.072 = 0.076.
        float brim = hc + r * 0.72f;
        MeshBuilder::tube(wear, 0, 0, {{brim + 0.008f, r * 1.35f}, {brim, r * 1.35f}}, 20, WholeTexture, true, true);
        // The crown starts at the upper face of the brim, 0.008 above its lower one, so no gap
        // shows between them.
        MeshBuilder::tube(wear, 0, 0, rings(brim + 0.06f, brim + 0.008f, r * 0.72f, r * 0.78f, 0.02f), 20,
                          WholeTexture, true, false);
    } else {
        // The radii are larger than the head's in all three directions, which keeps the hair
        // outside the skin instead of flickering against it.
        MeshBuilder::ellipsoid(wear, Vector3f(0, hc + 0.004f, -0.004f), Vector3f(r * 1.07f, r * 1.1f, r * 1.05f), 7, 24,
                               WholeTexture, 1.35f);
        // A tuft on top, tipped forward.
        MeshBuilder::ellipsoid(wear, Vector3f(0, hc + r * 0.95f, r * 0.35f), Vector3f(r * 0.3f, r * 0.18f, r * 0.38f),
                               8, 12, WholeTexture);
    }
    m.meshes.push_back(wear);
}

void FigureDesign::buildArms(FigureModel& m) const {
    float sx = shoulderX(), sy = shoulderY();
    float wrist = sy - _p.upperArm - _p.lowerArm;
    ModelMesh arms, hands;
    arms.name = "arms";
    arms.material = _p.armMaterial;
    hands.name = "hands";
    hands.material = _p.skinMaterial;
    for (float k : {1.0f, -1.0f}) {
        // Each arm is one continuous tube past the elbow; the skin weights do the bending, so
        // there is no seam.
        MeshBuilder::tube(arms, k * sx, 0, rings(sy + 0.02f, wrist + 0.01f, _p.armRadius * 1.1f, _p.armRadius * 0.85f, 0.02f),
                          12, WholeTexture, true, true);
        // The hand's top reaches 0.3 of its radius above the wrist. For the gold frame that is
        // 0.0108, just past the end of the sleeve at 0.01, so the two meshes meet without a gap.
        MeshBuilder::ellipsoid(hands, Vector3f(k * sx, wrist - _p.handRadius * 0.7f, 0.0f),
                               Vector3f(_p.handRadius * 0.9f, _p.handRadius, _p.handRadius * 0.8f), 8, 12, PlainSkin);
    }
    m.meshes.push_back(arms);
    m.meshes.push_back(hands);
}

void FigureDesign::buildLegs(FigureModel& m) const {
    float legTop = hipY() - 0.02f;
    float ankle = legTop - _p.upperLeg - _p.lowerLeg;
    ModelMesh legs, shoes;
    legs.name = "legs";
    legs.material = _p.legMaterial;
    shoes.name = "shoes";
    shoes.material = _p.shoeMaterial;
    const Vector3f& s = _p.shoeRadii;
    for (float k : {1.0f, -1.0f}) {
        // The lower end runs 0.01 below the ankle and disappears into the shoe, whose top on the
        // gold frame lies at -0.02 + 0.035 = 0.015 above it.
        MeshBuilder::tube(legs, k * _p.hipX, 0, rings(legTop + 0.04f, ankle - 0.01f, _p.legRadius * 1.1f, _p.legRadius * 0.85f, 0.02f),
                          12, WholeTexture, false, true);
        // The centre is shifted forward by 0.03 so that the toe sticks out further than the heel.
        // The foot's sphere and box in buildSkeleton are placed around this same point and must
        // move with it.
        MeshBuilder::ellipsoid(shoes, Vector3f(k * _p.hipX, ankle - 0.02f, 0.03f), s, 10, 16, WholeTexture);
    }
    m.meshes.push_back(legs);
    m.meshes.push_back(shoes);
}

} // namespace tools
} // namespace wv
} // namespace kw
