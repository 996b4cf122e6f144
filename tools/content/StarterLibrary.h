// The library a new user starts with: sample photos as pictures (the uncropped source in images/, the cropped
// 256 x 256 texture tex%04d, a texture block in textures.cfg) and picture frames of the installed classes that
// wear them (instances.cfg). Both description files are written enciphered, as the program saves them.
#pragma once

#include "tools/content/ClassContent.h"

#include <string>
#include <vector>

namespace kw {
namespace wv {
class Image;
} // namespace wv
} // namespace kw

namespace kw {
namespace wv {
namespace tools {

struct SamplePhoto {
    std::string file;     // binary PPM made from the photo
    std::string comment;  // the picture's description
    int x1, y1, x2, y2;   // square crop in source pixels
};

struct SampleFrame {
    int classIndex;     // into the classes given to write()
    int photoIndex;     // the picture on its "face"
    std::string comment;
    std::vector<MaterialPlan> colours;  // colours that differ from the class's defaults
};

class StarterLibrary {
public:
    // workingDirectory is the library folder as the installed program sees it (for the pictures' sources).
    StarterLibrary(const std::string& workingDirectory);

    static std::vector<SamplePhoto> samplePhotos(const std::string& photoDir);
    static std::vector<SampleFrame> sampleFrames();

    bool write(const std::string& dir, const std::vector<SamplePhoto>& photos, const std::vector<SampleFrame>& frames,
               const std::vector<const ClassContent*>& classes) const;

    // A binary PPM (P6, 8 bits) as an image, or null.
    static Image* readPpm(const std::string& path);

private:
    bool writePicture(const std::string& dir, int index, const SamplePhoto& photo) const;

    std::string _workingDirectory;
};

} // namespace tools
} // namespace wv
} // namespace kw
