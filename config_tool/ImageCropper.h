// The square control that shows the current photograph and lets the user choose the square part of it that
// becomes the picture: a white outline with black edging and nine grey spheres to drag. A timer turns a changed
// choice into a cropped image for the listeners, so that dragging stays smooth.
#pragma once

#include "config_tool/CropGeometry.h"
#include "config_tool/CropPicture.h"
#include "foundation/Color.h"
#include "foundation/Dar.h"
#include "foundation/String.h"

#include <windows.h>

namespace kw::wv {

class DIB;
class Image;
class ImageCropper;
class PictureDecoder;
class TransparentBitmap;

class ImageCropperListener {
public:
    virtual ~ImageCropperListener() = default;
    // image belongs to the cropper and stays valid until its next rebuild or load.
    virtual void imageCropped(ImageCropper* cropper, Image* image) = 0;
};

class ImageCropper {
public:
    // Bitmap resources of the handle sphere and its disc mask.
    static const int HANDLE_BITMAP_ID = 151;
    static const int HANDLE_MASK_ID = 150;
    static const UINT_PTR REBUILD_TIMER = 1;
    static const UINT REBUILD_PERIOD_MS = 2500;

    // dpi: the display's, which the handles' bitmaps are taken for.
    ImageCropper(HWND parentWindow, int x, int y, int width, int height, int dpi = 96);
    ~ImageCropper();
    ImageCropper(const ImageCropper&) = delete;
    ImageCropper& operator=(const ImageCropper&) = delete;

    // False, and nothing added, when the listener is already there; the cropper does not own its listeners.
    bool addListener(ImageCropperListener* listener);
    // Shows the picture file at path; false (nothing shown, failure says why in the user's words) when it cannot
    // be read.
    bool load(const String& path, String& failure);
    // Reads the pictures that are not JPEG files (not owned).
    void setPictureDecoder(const PictureDecoder* decoder) { _decoder = decoder; }
    // Shows the photograph at path from a decoding already made (taken over); one made for a control of another
    // size is read again as load() reads it.
    bool show(const String& path, CropPicture& picture, String& failure);
    // Shows a plain area of color.
    void clear(const Color& color);
    // The centred default square, rebuilt and redrawn at once.
    void resetCrop();
    // Corners in the photograph's pixels.
    void setCrop(int x1, int y1, int x2, int y2);
    void getCrop(int& x1, int& y1, int& x2, int& y2) const;
    bool isChanged() const { return _changed; }
    void setChanged(bool changed) { _changed = changed; }
    bool isEditable() const { return _editable; }
    void setEditable(bool editable);
    void setVisible(bool visible);
    // The display's scaling changed: the box moves to (x, y) and becomes size pixels square, the handles are those
    // drawn for dpi, and the picture is shown again at the new size with the same crop of the photograph.
    void rescale(int x, int y, int size, int dpi);
    HWND getWindow() const { return _window; }
    // Builds the pending cropped image now instead of at the next timer tick.
    void flush();

    const CropSquare& getSquare() const { return _square; }

    static LRESULT CALLBACK cropperWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    void rebuild();
    void forgetPicture();
    void showDecoded();
    void onMouseMove(int x, int y, bool buttonDown);
    void onPaint();
    void drawChoice(HDC context);

    HWND _parentWindow;
    HWND _window;
    String _imagePath;
    Dar<ImageCropperListener*> _listeners;
    bool _tracking;
    bool _editable;
    bool _changed;
    bool _dirty;
    int _width;
    int _height;
    TransparentBitmap* _handleImage;
    DIB* _display;
    CropPicture _picture;
    const PictureDecoder* _decoder = nullptr;
    Image* _cropped;
    CropSquare _square;
    int _activeHandle;
    HGDIOBJ _hollowBrush;
    HGDIOBJ _blackPen;
    HGDIOBJ _whitePen;
    HCURSOR _cursors[6];
};

} // namespace kw::wv
