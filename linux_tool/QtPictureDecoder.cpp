#include "linux_tool/QtPictureDecoder.h"

#include "image/Image.h"

#include <QImage>
#include <QImageReader>

#include <cstring>
#include <memory>

namespace kw::wv {

Image* QtPictureDecoder::decode(const char* fileName) const {
    // The size was checked against the limit from the file's header before this is called; the reader's own
    // allocation limit would refuse pictures the limit allows.
    QImageReader::setAllocationLimit(0);
    QImageReader reader(QString::fromLocal8Bit(fileName));
    reader.setAutoTransform(false);
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()) {
        return nullptr;
    }
    // Straight (not premultiplied) colour and alpha, red first, as layOnWhite takes them.
    picture = picture.convertToFormat(QImage::Format_RGBA8888);
    std::unique_ptr<Image> image(new Image(picture.width(), picture.height()));
    if (image->getPixels() == nullptr) {
        return nullptr;
    }
    const size_t row = static_cast<size_t>(picture.width()) * 4;
    for (int y = 0; y < picture.height(); ++y) {
        std::memcpy(image->getPixels() + y * row, picture.constScanLine(y), row);
    }
    layOnWhite(*image, false);
    return image.release();
}

} // namespace kw::wv
