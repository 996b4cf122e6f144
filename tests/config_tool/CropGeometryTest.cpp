#include "config_tool/CropGeometry.h"

#include "image/Image.h"
#include "tests/image/ImageTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kw::wv;
using kw::Color;

namespace {

const int REACH = 16; // the handle sphere's height
const int SIZE = 256;

::testing::AssertionResult sameSquare(const CropSquare& got, const CropSquare& want) {
    if (got.centerX == want.centerX && got.centerY == want.centerY && got.halfSize == want.halfSize) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "square (" << got.centerX << ", " << got.centerY << ") half "
                                         << got.halfSize << ", wanted (" << want.centerX << ", " << want.centerY
                                         << ") half " << want.halfSize;
}

} // namespace

TEST(CropGeometry, TheNearestHandleWithinReachIsFound) {
    const CropSquare square{128, 128, 64};
    struct Case {
        int x, y, handle;
    };
    const Case cases[] = {
        {64, 64, 0},   {192, 64, 1},  {64, 192, 2},  {192, 192, 3}, {128, 64, 4},  {128, 192, 5},
        {64, 128, 6},  {192, 128, 7}, {128, 128, 8}, {80, 64, 0},   {192, 208, 3}, // exactly 16 pixels away
        {47, 64, NO_HANDLE},                                                       // 17 pixels away
        {100, 100, NO_HANDLE}, {160, 96, NO_HANDLE},                               // between spheres
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nearestHandle(square, c.x, c.y, REACH), c.handle) << c.x << ", " << c.y;
    }
    // Equally near the top-left corner and the top edge's middle: the corner, checked first, wins.
    EXPECT_EQ(nearestHandle(CropSquare{100, 100, 10}, 95, 90, REACH), 0);
}

TEST(CropGeometry, CornersAndEdgesResizeAboutTheCentreAndTheCentreMoves) {
    struct Case {
        int handle, x, y;
        CropSquare want;
    };
    // Corners divide the distance by the fourth root of two: 50√2 / 2^¼ = 59.46.
    const Case cases[] = {
        {0, 78, 78, {128, 128, 59}},    {1, 178, 78, {128, 128, 59}}, {2, 78, 178, {128, 128, 59}},
        {3, 178, 178, {128, 128, 59}},  {3, 138, 138, {128, 128, 20}}, // dragged smaller than allowed
        {4, 0, 100, {128, 128, 28}},    {5, 0, 170, {128, 128, 42}},  {6, 90, 0, {128, 128, 38}},
        {7, 160, 0, {128, 128, 32}},    {7, 100, 0, {128, 128, 28}}, // across the centre
        {8, 140, 120, {140, 120, 50}},
    };
    for (const Case& c : cases) {
        CropSquare square{128, 128, 50};
        int active = c.handle;
        PointerMove move = movePointer(square, active, c.x, c.y, true, REACH, SIZE, SIZE);
        EXPECT_TRUE(move.dragged) << "handle " << c.handle;
        EXPECT_EQ(move.cursor, handleCursor(c.handle));
        EXPECT_TRUE(sameSquare(square, c.want)) << "handle " << c.handle;
    }
}

TEST(CropGeometry, TheSquareStaysInsideTheControl) {
    struct Case {
        const char* what;
        int width, height;
        CropSquare from;
        int handle, x, y;
        CropSquare want;
    };
    const Case cases[] = {
        // 172 is cut to 128 by the left edge and to 127 by the right one: the square spans 1 to 255.
        {"right edge dragged past the control", 256, 256, {128, 128, 64}, 7, 300, 128, {128, 128, 127}},
        {"corner dragged far out", 256, 256, {128, 128, 64}, 3, 900, 900, {128, 128, 127}},
        // Moved against an edge the square shrinks to the smallest size, then stops at the edge.
        {"centre moved to the top-left", 256, 256, {128, 128, 64}, 8, 5, 5, {20, 20, 20}},
        {"centre moved past the right", 256, 256, {128, 128, 64}, 8, 300, 128, {235, 128, 20}},
        {"centre moved past the bottom", 256, 256, {128, 128, 64}, 8, 128, 254, {128, 235, 20}},
        {"centre near the left edge", 256, 256, {128, 128, 64}, 8, 40, 128, {40, 128, 40}},
        {"a control wider than tall", 300, 200, {150, 100, 40}, 5, 150, 250, {150, 100, 99}},
    };
    for (const Case& c : cases) {
        CropSquare square = c.from;
        int active = c.handle;
        movePointer(square, active, c.x, c.y, true, REACH, c.width, c.height);
        EXPECT_TRUE(sameSquare(square, c.want)) << c.what;
        EXPECT_GE(square.left(), 0) << c.what;
        EXPECT_GE(square.top(), 0) << c.what;
        EXPECT_LE(square.right(), c.width - 1) << c.what;
        EXPECT_LE(square.bottom(), c.height - 1) << c.what;
    }
}

TEST(CropGeometry, APointerAwayFromTheSpheresNeitherChoosesNorDrags) {
    CropSquare square{128, 128, 64};
    int active = 3;
    PointerMove hover = movePointer(square, active, 30, 128, false, REACH, SIZE, SIZE);
    EXPECT_EQ(active, NO_HANDLE);
    EXPECT_EQ(hover.cursor, CropCursor::Arrow);
    PointerMove press = movePointer(square, active, 20, 128, true, REACH, SIZE, SIZE);
    EXPECT_FALSE(press.dragged);
    EXPECT_TRUE(sameSquare(square, {128, 128, 64}));
}

TEST(CropGeometry, TheHandleChosenBeforeThePressIsDraggedWhereverThePointerGoes) {
    CropSquare square{128, 128, 64};
    int active = NO_HANDLE;
    movePointer(square, active, 190, 195, false, REACH, SIZE, SIZE);
    ASSERT_EQ(active, 3);
    // Pressed and pulled to the centre's right edge sphere: still the corner, so the square shrinks round its centre.
    movePointer(square, active, 192, 128, true, REACH, SIZE, SIZE);
    EXPECT_EQ(active, 3);
    EXPECT_TRUE(sameSquare(square, {128, 128, 54}));
}

TEST(CropGeometry, StartAndResetSquares) {
    EXPECT_TRUE(sameSquare(CropSquare::initial(256, 256), {128, 128, 64}));
    CropSquare reset = CropSquare::reset(256, 256);
    EXPECT_EQ(reset.left(), 26);
    EXPECT_EQ(reset.right(), 230);
    EXPECT_EQ(reset.top(), 26);
    EXPECT_EQ(reset.bottom(), 230);
}

TEST(CropGeometry, PicturesAreFittedIntoTheControl) {
    struct Case {
        int w, h;
        float scale;
        int offsetX, offsetY;
    };
    const Case cases[] = {
        {256, 256, 1.0f, 0, 0},   // shown unscaled
        {200, 100, 1.28f, 0, 64}, // wider than tall: bands above and below
        {100, 200, 1.28f, 64, 0}, // narrower than tall: bands left and right
        {640, 480, 0.4f, 0, 32},
    };
    for (const Case& c : cases) {
        Image source(c.w, c.h);
        imagetest::fillPattern(source);
        PicturePlacement placement;
        placement.scale = 3.0f;
        std::unique_ptr<Image> fitted(fitPicture(source, SIZE, SIZE, placement));
        EXPECT_EQ(fitted == nullptr, c.w == SIZE && c.h == SIZE) << c.w << "x" << c.h;
        if (fitted) {
            EXPECT_EQ(fitted->getWidth(), SIZE);
            EXPECT_EQ(fitted->getHeight(), SIZE);
        }
        EXPECT_FLOAT_EQ(placement.scale, c.scale) << c.w << "x" << c.h;
        EXPECT_EQ(placement.offsetX, c.offsetX) << c.w << "x" << c.h;
        EXPECT_EQ(placement.offsetY, c.offsetY) << c.w << "x" << c.h;
    }
}

TEST(CropGeometry, SourceCornersSurviveTheTripThroughTheControl) {
    struct Case {
        PicturePlacement placement;
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {{1.0f, 0, 0}, 26, 26, 230, 230},  {{1.28f, 0, 64}, 20, 10, 100, 90}, {{1.28f, 64, 0}, 5, 60, 95, 150},
        {{0.4f, 0, 32}, 100, 60, 400, 360}, {{0.1f, 0, 0}, 1000, 300, 2000, 1300},
    };
    for (const Case& c : cases) {
        CropSquare square = squareFromSource(c.placement, c.x1, c.y1, c.x2, c.y2);
        int x1, y1, x2, y2;
        sourceFromSquare(c.placement, square, x1, y1, x2, y2);
        // One control pixel covers 1 / scale source pixels: that much may be lost each way.
        int slack = static_cast<int>(1.0f / c.placement.scale + 1.0f);
        EXPECT_NEAR(x1, c.x1, slack) << c.x1;
        EXPECT_NEAR(y1, c.y1, slack) << c.x1;
        EXPECT_NEAR(x2, c.x2, slack) << c.x1;
        EXPECT_NEAR(y2, c.y2, slack) << c.x1;
        EXPECT_EQ(x2 - x1, y2 - y1) << "always a square";
    }
    // A new 640 x 480 picture's crop is read by its width and covers the same square as the reset choice.
    CropSquare square = squareFromSource({0.4f, 0, 32}, 64, 48, 576, 432);
    EXPECT_TRUE(sameSquare(square, CropSquare::reset(256, 256)));
}

// A photograph decoded at 3/8 of its size is placed like the whole one: a crop kept in the photograph's pixels
// lands on the same control square, and the square reads back as the same part of the reduced decoding.
TEST(CropGeometry, AReducedDecodingKeepsCropsInThePhotographsPixels) {
    Image full(640, 480);
    Image reduced(240, 180);
    PicturePlacement fullPlacement;
    PicturePlacement reducedPlacement;
    std::unique_ptr<Image> a(fitPicture(full, SIZE, SIZE, fullPlacement));
    std::unique_ptr<Image> b(fitPicture(reduced, SIZE, SIZE, reducedPlacement));
    const PicturePlacement photo = photoPlacement(reducedPlacement, 240, 640);
    EXPECT_FLOAT_EQ(photo.scale, fullPlacement.scale);
    EXPECT_EQ(photo.offsetX, fullPlacement.offsetX);
    EXPECT_EQ(photo.offsetY, fullPlacement.offsetY);
    const CropSquare square = squareFromSource(photo, 64, 48, 576, 432);
    EXPECT_TRUE(sameSquare(square, squareFromSource(fullPlacement, 64, 48, 576, 432)));
    int x1, y1, x2, y2;
    sourceFromSquare(reducedPlacement, square, x1, y1, x2, y2);
    EXPECT_NEAR(x1, 24, 3);
    EXPECT_NEAR(x2, 216, 3);
    // A decoding at full size leaves the placement as it is.
    const PicturePlacement same = photoPlacement(fullPlacement, 640, 640);
    EXPECT_FLOAT_EQ(same.scale, fullPlacement.scale);
}

TEST(CropGeometry, TheCropIsTheSourceUnderTheSquare) {
    Image source(200, 100);
    imagetest::fillPattern(source);
    const PicturePlacement placement{1.28f, 0, 64};
    // (20, 10)-(100, 90) fully inside; the second square reaches below the picture's bottom edge.
    for (CropSquare square : {CropSquare{77, 128, 51}, CropSquare{77, 180, 51}}) {
        int x1, y1, x2, y2;
        sourceFromSquare(placement, square, x1, y1, x2, y2);
        std::unique_ptr<Image> cropped(cropPicture(source, placement, square));
        ASSERT_EQ(cropped->getWidth(), x2 - x1 + 1);
        ASSERT_EQ(cropped->getHeight(), y2 - y1 + 1);
        for (int y = 0; y < cropped->getHeight(); y += 7) {
            for (int x = 0; x < cropped->getWidth(); x += 5) {
                Color want, got;
                source.getPixel(x1 + x, y1 + y, want);
                cropped->getPixel(x, y, got);
                ASSERT_EQ(got, want) << x << ", " << y;
            }
        }
    }
}

TEST(CropGeometry, KeysMoveTheSquareToTheEdgeWholeAndResizeItWithinTheLimits) {
    const struct {
        CropSquare start;
        CropKey key;
        int step;
        CropSquare want;
        bool changed;
    } cases[] = {
        {{128, 128, 64}, CropKey::Left, 8, {120, 128, 64}, true},
        {{128, 128, 64}, CropKey::Right, 8, {136, 128, 64}, true},
        {{128, 128, 64}, CropKey::Up, 1, {128, 127, 64}, true},
        {{128, 128, 64}, CropKey::Down, 1, {128, 129, 64}, true},
        // At the edge a move stops with the square whole, and a move into the edge changes nothing.
        {{70, 128, 64}, CropKey::Left, 8, {64, 128, 64}, true},
        {{64, 128, 64}, CropKey::Left, 8, {64, 128, 64}, false},
        {{188, 128, 64}, CropKey::Right, 8, {191, 128, 64}, true},
        {{128, 191, 64}, CropKey::Down, 8, {128, 191, 64}, false},
        {{128, 128, 64}, CropKey::Grow, 8, {128, 128, 72}, true},
        {{128, 128, 64}, CropKey::Shrink, 8, {128, 128, 56}, true},
        // Growing is capped by the control, shrinking by the smallest square a drag leaves.
        {{128, 128, 125}, CropKey::Grow, 8, {128, 128, 127}, true},
        {{128, 128, 127}, CropKey::Grow, 8, {128, 128, 127}, false},
        {{128, 128, 22}, CropKey::Shrink, 8, {128, 128, 20}, true},
        {{128, 128, 20}, CropKey::Shrink, 8, {128, 128, 20}, false},
    };
    for (const auto& c : cases) {
        CropSquare square = c.start;
        EXPECT_EQ(pressCropKey(square, c.key, c.step, SIZE, SIZE), c.changed) << static_cast<int>(c.key);
        EXPECT_TRUE(sameSquare(square, c.want)) << static_cast<int>(c.key);
    }
}
