// The library's own edits: a picture or a picture frame added, removed or replaced in the table and the list
// together, the current entries forgotten with what they pointed to, and the rule of which picture a picture
// frame's face wears. Every writer of the library (the configuration tool, a received archive, the Linux module)
// edits through these, so that tables and lists never disagree.
#pragma once

#include "library/Library.h"

namespace kw::wv {

// Whether a removal is the user's own deletion (the next save may write one fewer) or taking back an addition
// that was never saved.
enum class Removal { ByUser, TakenBack };

// Enters the picture under its name into the table and at the end of the list; false (nothing changed, the
// caller keeps the picture) when one of that name is there already.
bool addPicture(Library& library, TextureDescription* picture);
// Takes the picture out of the table and the list and off every picture frame that wore it, forgets it as the
// current picture, and deletes it. Its files stay: the caller decides about them.
void removePicture(Library& library, TextureDescription* picture, Removal removal);

// Enters the picture frame under its name into the table and at the end of the list (the last index); false
// (nothing changed, the caller keeps it) when one of that name is there already.
bool addPictureFrame(Library& library, PictureFrameDescription* frame);
// Takes the picture frame out of the table and the list, forgets it as the current one, and deletes it.
void removePictureFrame(Library& library, PictureFrameDescription* frame, Removal removal);
// Puts replacement (of the same name) in frame's place in the table, the list and as the current picture frame,
// and deletes frame; false (nothing changed, the caller keeps replacement) when frame is not in the library.
bool replacePictureFrame(Library& library, PictureFrameDescription* frame, PictureFrameDescription* replacement);

// The comment of a picture or a picture frame the user has not described yet. The configuration tool names a new
// one by its place in its list, "None (3)"; a received picture takes the first of "None", "None 2", "None 3", ...
// that no picture of the library carries yet.
String commentByPlace(int index);
String freePictureComment(const Library& library);

// Whether the picture frame's face wears no picture yet.
bool hasBareFace(const PictureFrameDescription& frame);
// The picture frame's face wears the picture (its figure too, once loaded).
void wearOnFace(PictureFrameDescription& frame, const TextureDescription& picture);
// A picture that arrives or remains after a deletion goes on every face that wears none.
void giveFaceToBareFrames(Library& library, const TextureDescription& picture);

} // namespace kw::wv
