// A picture file of any of the common kinds, read for a fit: JPEG photographs through the library's own decoder,
// reduced and upright; the others through a decoder the platform gives, whole, within a limit set by their size.
#pragma once

#include <memory>

namespace kw {
namespace wv {

class Image;

enum class PictureFormat { Unknown, JPEG, PNG, BMP, GIF, TIFF };

// What a file's first bytes (and for TIFF its first directory) say: the kind and, but for JPEG, the size.
struct PictureHeader {
    PictureFormat format = PictureFormat::Unknown;
    int width = 0;
    int height = 0;
};
PictureHeader readPictureHeader(const char* fileName);

// Decodes the pictures that are not JPEG, whole: the first frame of the file, transparent parts on white.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    // A new image owned by the caller, or null when the file cannot be decoded.
    virtual Image* decode(const char* fileName) const = 0;
};

// A decoder's straight (not premultiplied) colour and alpha, blue first when blueFirst, become the opaque red,
// green and blue every image holds, transparent parts on white.
void layOnWhite(Image& image, bool blueFirst);

// Pictures that are decoded whole may have at most this many pixels (160 MB as an image): a scan of a page at
// 600 dots per inch has fewer; a JPEG photograph of any size is read reduced and has no such limit.
const long long MaxWholePicturePixels = 40000000;

enum class PictureResult { Loaded, Unreadable, TooLarge };

struct LoadedPicture {
    std::unique_ptr<Image> image;
    PictureHeader header;
    PictureResult result = PictureResult::Unreadable;
    // The picture's own size, upright, of which image may be a reduction (0 × 0 unless loaded).
    int fullWidth = 0;
    int fullHeight = 0;
};

// The picture at fileName for a fit into fitWidth × fitHeight (see JPEG::loadUpright); others may be null, and then
// only JPEG files are read.
LoadedPicture loadPicture(const char* fileName, int fitWidth, int fitHeight, const PictureDecoder* others);

} // namespace wv
} // namespace kw
