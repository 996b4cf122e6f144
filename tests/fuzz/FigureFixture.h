// A small fixed skeleton for the figure readers' targets: a hips bone with a chest and an arm, shapes of every
// kind (some for one mesh only), so that meshes and clips read from fuzz input are weighted and posed for real.
#pragma once

namespace kw {
namespace wv {

class Bone;

class FigureFixture {
public:
    // A new tree owned by the caller, with relative positions and bind transforms in place.
    static Bone* createSkeleton();
    // The names the bones have, as a null-terminated list.
    static const char* const* getBoneNames();
};

} // namespace wv
} // namespace kw
