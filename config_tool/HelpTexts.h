// The one-line explanations the help line shows for the configuration dialog's controls.
#pragma once

namespace kw::wv::help {

// Inline gives these constants one definition shared by the files that include them. The help line
// is set through SetDlgItemTextA, so the texts must stay within the ANSI code page.
inline const char* const PREVIOUS_PICTURE_FRAME = "Move to the previous picture frame";
inline const char* const NEXT_PICTURE_FRAME = "Move to the next picture frame";
// Unlike the two frame texts above, this one and the next describe a change to the current frame's
// content.
inline const char* const PREVIOUS_PICTURE = "Move to the previous picture and insert it into the current picture frame";
inline const char* const NEXT_PICTURE = "Move to the next picture and insert it into the current picture frame";
inline const char* const COLOR_BUTTON = "Select the color for a picture frame part";
inline const char* const DIALOG = "";
inline const char* const PREVIEW = "Sample animation of current picture frame";
inline const char* const NEW_PICTURE_FRAME = "Create a new picture frame";
inline const char* const DELETE_PICTURE_FRAME = "Delete the current picture frame";
inline const char* const FRAME_CLASS = "Select the frame to use";
inline const char* const FRAME_DESCRIPTION = "Your description of the current picture frame";
inline const char* const FREQUENCY =
    "Select how frequently the current picture frame plays when the screensaver is active";
// The two literals are joined into one, so the space ending the first is needed between "another"
// and "picture".
inline const char* const PLAY_TIME = "Select how long the current picture frame plays before switching to another "
                                     "picture frame when the screensaver is active";
inline const char* const EMAIL = "Email the current picture frame to someone";
inline const char* const NEW_PICTURE = "Create a new picture and insert it into the current picture frame";
inline const char* const DELETE_PICTURE = "Delete the current picture";
// ImageCropper::resetCrop() chooses four fifths of the control's width, not the half that a new
// cropper starts with.
inline const char* const RESET_PICTURE = "Reset the cropping for the current picture to the default cropping";
inline const char* const PICTURE_DESCRIPTION = "Your description of the current picture";
inline const char* const HOME_PAGE = "Click to go to the Zintaro homepage";
inline const char* const DONE = "Click to exit the Zintaro configuration tool";
// The spheres are the handle bitmaps that ImageCropper draws; the wording has to follow if that
// artwork changes.
inline const char* const CROPPER = "Display of current picture. Use the grey spheres to adjust the cropping";

} // namespace kw::wv::help
