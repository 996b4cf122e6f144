// The process-wide application record shared by the run modes, the rendering window and the configuration tool.
#pragma once

#include "foundation/Dar.h"
#include "foundation/HashTable.h"
#include "foundation/String.h"

#include <windows.h>

namespace kw::wv {

class PictureFrameDescription;
class TextureDescription;
class PictureFrameWindow;

enum class RunMode { Configure, Screensaver, Preview, ChangePassword, InstallArchive };

struct AppState {
    HINSTANCE instanceHandle = nullptr;
    RunMode mode = RunMode::Configure;
    HWND parentWindow = nullptr;
    String archiveFile;
    bool startEmail = false;
    bool quit = false;
    bool screensaverRunning = false;
    bool relaunchConfigure = false;
    bool relaunchEmail = false;
    bool openUrlAtExit = false;
    String exitUrl;
    char windowsDirectory[511] = {};
    String workingDirectory;
    HashTable<PictureFrameDescription*> classes;
    HashTable<PictureFrameDescription*> instances;
    HashTable<TextureDescription*> textures;
    Dar<PictureFrameDescription*> instanceList;
    Dar<TextureDescription*> textureList;
    int currentIndex = 0;
    PictureFrameDescription* currentInstance = nullptr;
    TextureDescription* currentTexture = nullptr;
    bool showHelp = false;
    unsigned customColors[16] = {};
    HWND dialogWindow = nullptr;
    PictureFrameWindow* pictureFrameWindow = nullptr;
    int fadeAlpha = 255;

    // The one record of the process.
    static AppState& get();
};

} // namespace kw::wv
