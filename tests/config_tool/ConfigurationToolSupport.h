// Stand-ins for the configuration dialog, the image cropper and the preview that record what the tool asks of
// them, and a small library of classes, picture frames and pictures to run the tool on.
#pragma once

#include "library/Library.h"
#include "config_tool/ConfigurationTool.h"
#include "config_tool/CropPicture.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace configtest {

using kw::String;
using kw::Color;
using kw::wv::Library;
using kw::wv::PictureFrameDescription;
using kw::wv::TextureDescription;

struct ColorButtonState {
    bool shown = true;
    std::string name;
    Color color{255, 0, 0, 0};
};

// Plays the dialog without a window. What the tool sets is kept in maps by item number, and what a
// user would answer is set by the test beforehand. Questions, messages and saves share one list,
// so their order can be checked too.
class RecordingView : public kw::wv::ConfigurationView {
public:
    std::map<int, std::string> texts;
    // Holds only items the tool has switched, so a missing entry means that the item was never
    // touched.
    std::map<int, bool> enabled;
    std::map<int, bool> shown;
    // Fields the dialog has, with the line the user typed.
    std::map<int, std::string> fields;
    std::map<int, int> trackbars;
    // The odd start value tells a selection that was never made from one that was cleared, which
    // leaves an empty string.
    std::string frameClass = "<unset>";
    bool frameArrows = true;
    bool pictureArrows = true;
    // The count the tool is told follows the size of this vector, so a test can resize it. The
    // index given to the button methods is not checked.
    std::vector<ColorButtonState> colorButtons = std::vector<ColorButtonState>(6);
    // Answers to yes/no questions, used up from the front.
    std::deque<bool> answers;
    std::vector<std::string> boxes;
    // The open-file dialog's answer; empty for Cancel.
    std::string chosenFile;
    std::string initialDirectory = "<unset>";
    bool colorChosen = false;
    Color chooserColor{0, 0, 0, 0};
    bool emailAccepted = false;
    kw::wv::MailOutcome mailOutcome = kw::wv::MailOutcome::Failed;
    std::string mailError = "The server could not be reached";
    // The save-file dialog's answer (empty for Cancel), the name it was offered and whether the save works.
    std::string savePath;
    std::string offeredFileName;
    bool saveSucceeds = true;
    std::string pictureDirectory;
    bool hasPictureDirectory = false;

    void setItemText(int item, const String& text) override {
        texts[item] = text.getText();
        // A field the dialog has takes the new text as its typed line as well, so a later read
        // returns it. Other items do not become fields this way.
        if (fields.count(item)) fields[item] = text.getText();
    }
    void enableItem(int item, bool on) override { enabled[item] = on; }
    void showItem(int item, bool on) override { shown[item] = on; }
    bool readFieldLine(int item, String& text) override {
        auto it = fields.find(item);
        if (it == fields.end()) return false;
        // An empty line still counts as read but leaves the caller's text as it was: with "old"
        // passed in, the answer is true and the text remains "old".
        if (!it->second.empty()) text = String(it->second.c_str());
        return true;
    }
    // A trackbar that was never set reads 0, and asking adds it to the map.
    int getTrackbarPosition(int item) override { return trackbars[item]; }
    void setTrackbarPosition(int item, int position) override { trackbars[item] = position; }
    void selectFrameClass(const String& className) override { frameClass = className.getText(); }
    void clearFrameClass() override { frameClass = ""; }
    void showFrameArrows(bool on) override { frameArrows = on; }
    void showPictureArrows(bool on) override { pictureArrows = on; }
    int getColorButtonCount() const override { return static_cast<int>(colorButtons.size()); }
    void showColorButton(int i, bool on) override { colorButtons[i].shown = on; }
    void setColorButton(int i, const String& material, const Color& color) override {
        colorButtons[i].name = material.getText();
        colorButtons[i].color = color;
    }
    Color getColorButtonColor(int i) const override { return colorButtons[i].color; }
    String getColorButtonName(int i) const override { return String(colorButtons[i].name.c_str()); }
    bool askYesNo(const String& text, const String& caption) override {
        boxes.push_back(std::string("question: ") + text.getText() + " / " + caption.getText());
        // With no answer left the reply is no: after queuing only true, the first question gets
        // yes and each later one no.
        bool yes = !answers.empty() && answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes;
    }
    void showInformation(const String& text, const String& caption) override {
        boxes.push_back(std::string("information: ") + text.getText() + " / " + caption.getText());
    }
    kw::wv::SaveAnswer askAfterFailedSave(const String& text, const String& caption) override {
        boxes.push_back(std::string("save failed: ") + text.getText() + " / " + caption.getText());
        // Works like the yes/no queue, with LeaveUnsaved once the queue is empty.
        kw::wv::SaveAnswer answer = saveAnswers.empty() ? kw::wv::SaveAnswer::LeaveUnsaved : saveAnswers.front();
        if (!saveAnswers.empty()) saveAnswers.pop_front();
        return answer;
    }
    std::deque<kw::wv::SaveAnswer> saveAnswers;
    kw::wv::CloseAnswer askBeforeClosing(const String& text, const String& caption) override {
        boxes.push_back(std::string("closing: ") + text.getText() + " / " + caption.getText());
        // Not taken from a queue: the same answer is given each time until the test changes it.
        return closeAnswer;
    }
    kw::wv::CloseAnswer closeAnswer = kw::wv::CloseAnswer::Stay;
    void showError(const String& text, const String& caption) override {
        boxes.push_back(std::string("error: ") + text.getText() + " / " + caption.getText());
    }
    bool choosePictureFile(const String& initial, String& path) override {
        // Recorded before the check for Cancel, so the starting folder can be tested even when no
        // file is chosen.
        initialDirectory = initial.getText();
        if (chosenFile.empty()) return false;
        path = String(chosenFile.c_str());
        return true;
    }
    bool chooseColor(int, Color& color, uint32_t customColors[16]) override {
        if (!colorChosen) return false;
        color = chooserColor;
        // Changes one custom colour along with the chosen one, so a test can see whether the tool
        // keeps the array between calls. Cancel touches neither.
        customColors[0] = 0x00123456;
        return true;
    }
    bool runEmailDialog() override { return emailAccepted; }
    kw::wv::MailOutcome mailPictureFrame(String& errorMessage) override {
        // The message is filled in whatever the outcome, so it alone does not mean that mailing
        // failed.
        errorMessage = String(mailError.c_str());
        return mailOutcome;
    }
    bool choosePictureFrameFile(const String& fileName, String& path) override {
        offeredFileName = fileName.getText();
        if (savePath.empty()) return false;
        path = String(savePath.c_str());
        return true;
    }
    bool savePictureFrame(const String& path, String& errorMessage) override {
        // Noted before the outcome is decided, so a failed save is in the list too.
        boxes.push_back(std::string("saved: ") + path.getText());
        if (!saveSucceeds) errorMessage = String("Couldn't write the file");
        return saveSucceeds;
    }
    bool readPictureDirectory(String& directory) override {
        // Without a stored folder the caller's string is left alone. After writePictureDirectory
        // the folder counts as stored, even if it is empty.
        if (hasPictureDirectory) directory = String(pictureDirectory.c_str());
        return hasPictureDirectory;
    }
    void writePictureDirectory(const String& directory) override {
        pictureDirectory = directory.getText();
        hasPictureDirectory = true;
    }

    bool allEnabled(std::initializer_list<int> items, bool on) {
        for (int item : items) {
            // An item that was never switched fails the check for both values of on. The count
            // comes first because indexing would add a missing item as disabled.
            if (!enabled.count(item) || enabled[item] != on) return false;
        }
        return true;
    }
};

// Stands in for the image cropper and keeps its state in public fields, which a test can read and
// also set to act as the user. Loading a picture changes neither the crop nor the changed flag.
class RecordingCropper : public kw::wv::PictureCropper {
public:
    std::vector<std::string> loads;
    // Photographs handed over already decoded, and the last such decoding.
    std::vector<std::string> shows;
    kw::wv::CropPicture shown;
    bool editable = true;
    bool changed = false;
    int crop[4] = {0, 0, 0, 0};
    int flushes = 0;
    int resets = 0;
    bool cleared = false;
    Color clearColor{0, 0, 0, 0};
    // Every picture file it is given fails to load.
    bool unreadable = false;

    bool load(const String& path, String& failure) override {
        loads.push_back(path.getText());
        // The failure text is written only when loading fails; otherwise the caller's string stays
        // as it was.
        if (unreadable) failure.format("Can't load image \"%s\"", path.getText());
        return !unreadable;
    }
    bool show(const String& path, kw::wv::CropPicture& picture, String& failure) override {
        shows.push_back(path.getText());
        // Moves the picture out of the caller's object, which should not be relied on afterwards.
        // Showing succeeds even when unreadable is set, since that covers only files to be loaded.
        shown = std::move(picture);
        return true;
    }
    void clear(const Color& color) override {
        cleared = true;
        clearColor = color;
    }
    void resetCrop() override {
        // Only counts the call and marks a change; the four crop values stay as they were.
        ++resets;
        changed = true;
    }
    // Does not mark the crop as changed, unlike resetCrop. A test that imitates the user's editing
    // sets the flag itself.
    void setCrop(int x1, int y1, int x2, int y2) override {
        crop[0] = x1;
        crop[1] = y1;
        crop[2] = x2;
        crop[3] = y2;
    }
    void getCrop(int& x1, int& y1, int& x2, int& y2) const override {
        x1 = crop[0];
        y1 = crop[1];
        x2 = crop[2];
        y2 = crop[3];
    }
    bool isChanged() const override { return changed; }
    void setChanged(bool c) override { changed = c; }
    bool isEditable() const override { return editable; }
    void setEditable(bool e) override { editable = e; }
    void flush() override { ++flushes; }
};

// Writes each call as one line of text into a single list, so a test can compare the calls and
// their order at once, for example "reset" followed by "add" and the frame's name.
class RecordingPreview : public kw::wv::PicturePreview {
public:
    std::vector<std::string> calls;

    void resetScene() override { calls.push_back("reset"); }
    void addPictureFrame(PictureFrameDescription* d) override { calls.push_back("add " + name(d)); }
    void setMaterialImage(PictureFrameDescription* d, const String& material, const String& texture,
                          kw::wv::Image* image) override;

private:
    // Returns a copy of the text, so the recorded calls remain valid after the description is
    // deleted.
    static std::string name(PictureFrameDescription* d) { return d->getName().getText(); }
};

// A class with the named material colours and a bare "face" material.
PictureFrameDescription* makeClass(const char* name, std::initializer_list<const char*> colors);
// Adds a class, picture frame or picture to the library under its name.
void addClass(Library& library, PictureFrameDescription* model);
PictureFrameDescription* addInstance(Library& library, const char* className, const char* name);
TextureDescription* addTexture(Library& library, const char* name, const char* source);
// Deletes what the tables hold and empties them and the lists.
void releaseLibrary(Library& library);

} // namespace configtest
