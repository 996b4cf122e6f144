#include "config_tool/ImageCropper.h"
#include "image/Image.h"
#include "image/JPEG.h"
#include "tests/config_tool/widgets/WidgetWindow.h"
#include "tests/support/ScratchFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

using namespace kw::wv;
using kw::Color;

namespace {

struct Received {
    int width, height;
};

class Collector : public ImageCropperListener {
public:
    void imageCropped(ImageCropper*, Image* image) override {
        received.push_back({image->getWidth(), image->getHeight()});
    }
    std::vector<Received> received;
};

// A 512 x 256 photograph: shown at half size with bands above and below.
std::string writePhoto(const kw::test::ScratchFolder& folder) {
    Image photo(512, 256);
    unsigned char* p = photo.getPixels();
    for (int i = 0; i < 512 * 256; ++i, p += 4) {
        p[0] = static_cast<unsigned char>(i % 512 / 2);
        p[1] = 90;
        p[2] = 30;
        p[3] = 255;
    }
    std::string path = folder.path("photo.jpg");
    EXPECT_TRUE(JPEG::save(photo, path.c_str(), 75));
    return path;
}

} // namespace

TEST(ImageCropper, ResetChoosesTheDefaultSquareAndRebuildsAtOnce) {
    kw::test::ScratchFolder folder("zt-cropper");
    widgettest::WidgetWindow parent;
    ImageCropper cropper(parent.get(), 0, 0, 256, 256);
    Collector collector;
    EXPECT_TRUE(cropper.addListener(&collector));
    EXPECT_FALSE(cropper.addListener(&collector));
    kw::String failure;
    // A file that is no picture is refused with the reason, for the caller to tell; the cropper shows no box.
    const std::string words = folder.path("words.jpg");
    std::FILE* file = std::fopen(words.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    std::fputs("just some words", file);
    ASSERT_EQ(0, std::fclose(file));
    EXPECT_FALSE(cropper.load(words.c_str(), failure));
    EXPECT_NE(nullptr, std::strstr(failure.getText(), "Can't load image")) << failure.getText();
    ASSERT_TRUE(cropper.load(writePhoto(folder).c_str(), failure)) << failure.getText();
    EXPECT_FALSE(cropper.isChanged());

    cropper.resetCrop();
    const CropSquare& s = cropper.getSquare();
    EXPECT_EQ(s.left(), 26);
    EXPECT_EQ(s.right(), 230);
    EXPECT_EQ(s.top(), 26);
    EXPECT_EQ(s.bottom(), 230);
    EXPECT_TRUE(cropper.isChanged());
    // 102 control pixels at half size are 204 photograph pixels: a square of 409.
    ASSERT_EQ(collector.received.size(), 1u);
    EXPECT_EQ(collector.received[0].width, 409);
    EXPECT_EQ(collector.received[0].height, 409);
    int x1, y1, x2, y2;
    cropper.getCrop(x1, y1, x2, y2);
    EXPECT_EQ(x1, 52);
    EXPECT_EQ(x2, 460);
    EXPECT_EQ(y1, 0 - 76);
    EXPECT_EQ(y2, 332);

    // Nothing is pending after a rebuild.
    cropper.flush();
    EXPECT_EQ(collector.received.size(), 1u);
}

TEST(ImageCropper, ACropComesBackInThePhotographsPixels) {
    kw::test::ScratchFolder folder("zt-cropper");
    widgettest::WidgetWindow parent;
    ImageCropper cropper(parent.get(), 0, 0, 256, 256);
    Collector collector;
    cropper.addListener(&collector);
    kw::String failure;
    ASSERT_TRUE(cropper.load(writePhoto(folder).c_str(), failure)) << failure.getText();
    cropper.setCrop(100, 20, 300, 220);
    EXPECT_EQ(cropper.getSquare().halfSize, 50);
    int x1, y1, x2, y2;
    cropper.getCrop(x1, y1, x2, y2);
    EXPECT_EQ(x1, 100);
    EXPECT_EQ(y1, 20);
    EXPECT_EQ(x2, 300);
    EXPECT_EQ(y2, 220);
    EXPECT_FALSE(cropper.isChanged()) << "setting the crop is not a change by the user";
    // A new cropper has a rebuild pending; flush does it now.
    cropper.flush();
    ASSERT_EQ(collector.received.size(), 1u);
    EXPECT_EQ(collector.received[0].width, 201);
}

TEST(ImageCropper, WithoutAPhotographNoListenerIsCalled) {
    widgettest::WidgetWindow parent;
    ImageCropper cropper(parent.get(), 0, 0, 256, 256);
    Collector collector;
    cropper.addListener(&collector);
    cropper.clear(Color{255, 255, 255, 255});
    cropper.setEditable(false);
    cropper.flush();
    cropper.resetCrop();
    EXPECT_TRUE(collector.received.empty());
}

// A photograph decoded before (as New Picture does) is shown and cropped as if the cropper had read it; one decoded
// for a control of another size is read again for this one.
TEST(ImageCropper, ShowsAPhotographDecodedBeforeAsItsOwn) {
    kw::test::ScratchFolder folder("zt-cropper");
    widgettest::WidgetWindow parent;
    const std::string path = writePhoto(folder);
    for (int decodedFor : {256, 128}) {
        ImageCropper cropper(parent.get(), 0, 0, 256, 256);
        Collector collector;
        cropper.addListener(&collector);
        CropPicture picture;
        ASSERT_TRUE(picture.decode(path.c_str(), decodedFor, decodedFor));
        kw::String failure;
        EXPECT_TRUE(cropper.show(path.c_str(), picture, failure));
        if (decodedFor == 256) {
            EXPECT_TRUE(picture.isEmpty()) << "taken over";
        }

        cropper.setCrop(100, 20, 300, 220);
        EXPECT_EQ(cropper.getSquare().halfSize, 50) << decodedFor;
        int x1, y1, x2, y2;
        cropper.getCrop(x1, y1, x2, y2);
        EXPECT_EQ(x1, 100);
        EXPECT_EQ(x2, 300);
        cropper.flush();
        ASSERT_EQ(collector.received.size(), 1u);
        EXPECT_EQ(collector.received[0].width, 201);
    }
}
