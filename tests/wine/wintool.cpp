// Test helper run under Wine: answers questions about windows that shell scripts cannot ask.
//   wintool desktop                  prints the desktop window's handle (decimal)
//   wintool find <caption> [secs]    waits for a top-level window with that caption, prints its handle
//   wintool rect <handle> [item id]  prints the screen rectangle of a window or a dialog item: left top right bottom
//   wintool text <handle>            prints the texts of the window's child windows, one a line (a message box's
//                                    message and buttons)
//   wintool run                      runs the command line held in ZT_COMMAND_LINE exactly as it stands (quotes
//                                    included, which wine's own argument passing would escape), waits for it and
//                                    exits with its exit code
//   wintool all <caption>            prints the screen rectangle of every visible top-level window with that caption
//   wintool host <w> <h> <file>      shows a window with a w × h client area (a preview area of the display
//                                    settings), writes its handle to file and destroys it once file is deleted
//   wintool item <handle> <item id>  prints the text of a dialog item (an edit field's contents)
//   wintool gone <caption> [secs]    waits until no top-level window has that caption
//   wintool state <handle> <item id> prints a dialog item's state: enabled visible position, then its text
//                                    (position: a trackbar's thumb position, else 0)
//   wintool children <handle> <class> prints "visible left top right bottom" for each child of that class
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

struct Search {
    const char* caption;
    HWND found;
};

BOOL CALLBACK matchCaption(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    char text[512];
    if (GetWindowTextA(window, text, sizeof text) > 0 && std::strcmp(text, search->caption) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

int find(const char* caption, double seconds) {
    Search search{caption, nullptr};
    for (DWORD start = GetTickCount(); GetTickCount() - start < seconds * 1000;) {
        EnumWindows(matchCaption, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            std::printf("%ld\n", static_cast<long>(reinterpret_cast<LONG_PTR>(search.found)));
            return 0;
        }
        Sleep(100);
    }
    std::fprintf(stderr, "wintool: no window \"%s\"\n", caption);
    return 1;
}

int gone(const char* caption, double seconds) {
    for (DWORD start = GetTickCount(); GetTickCount() - start < seconds * 1000;) {
        Search search{caption, nullptr};
        EnumWindows(matchCaption, reinterpret_cast<LPARAM>(&search));
        if (search.found == nullptr) {
            return 0;
        }
        Sleep(50);
    }
    std::fprintf(stderr, "wintool: window \"%s\" still there\n", caption);
    return 1;
}

// WM_GETTEXT reaches into another process's edit fields, where GetWindowText only sees captions.
int itemText(HWND window, int item) {
    HWND control = GetDlgItem(window, item);
    if (control == nullptr) {
        std::fprintf(stderr, "wintool: no such item\n");
        return 1;
    }
    char text[4096] = {};
    SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    std::printf("%s\n", text);
    return 0;
}

int rect(HWND window, int item) {
    if (item != 0) {
        window = GetDlgItem(window, item);
    }
    RECT r;
    if (window == nullptr || !GetWindowRect(window, &r)) {
        std::fprintf(stderr, "wintool: no such window\n");
        return 1;
    }
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    return 0;
}

BOOL CALLBACK printMatching(HWND window, LPARAM data) {
    char text[512];
    RECT r;
    if (IsWindowVisible(window) && GetWindowTextA(window, text, sizeof text) > 0 &&
        std::strcmp(text, reinterpret_cast<const char*>(data)) == 0 && GetWindowRect(window, &r)) {
        std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right, r.bottom);
    }
    return TRUE;
}

BOOL CALLBACK printText(HWND window, LPARAM) {
    char text[4096];
    if (GetWindowTextA(window, text, sizeof text) > 0) {
        std::printf("%s\n", text);
    }
    return TRUE;
}

int run() {
    const char* commandLine = std::getenv("ZT_COMMAND_LINE");
    if (commandLine == nullptr) {
        std::fprintf(stderr, "wintool: ZT_COMMAND_LINE is not set\n");
        return 2;
    }
    char text[32768];
    std::snprintf(text, sizeof text, "%s", commandLine); // CreateProcessA may write into the line
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(nullptr, text, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        std::fprintf(stderr, "wintool: cannot start %s\n", text);
        return 2;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

int host(int width, int height, const char* file) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    windowClass.lpszClassName = "wintoolHost";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "wintoolHost", "wintool host", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    if (window == nullptr) return 1;
    FILE* out = std::fopen(file, "w");
    if (out == nullptr) return 1;
    std::fprintf(out, "%ld\n", static_cast<long>(reinterpret_cast<LONG_PTR>(window)));
    std::fclose(out);
    while (GetFileAttributesA(file) != INVALID_FILE_ATTRIBUTES) {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&message);
        Sleep(20);
    }
    DestroyWindow(window);
    return 0;
}

int itemState(HWND dialog, int id) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) {
        std::fprintf(stderr, "wintool: no item %d\n", id);
        return 1;
    }
    char text[1024] = "";
    SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    char className[64] = "";
    GetClassNameA(control, className, sizeof className);
    // The thumb of a trackbar (TBM_GETPOS) without the common controls' header.
    const long position =
        std::strcmp(className, "msctls_trackbar32") == 0 ? static_cast<long>(SendMessageA(control, WM_USER, 0, 0)) : 0;
    std::printf("%d %d %ld %s\n", IsWindowEnabled(control) ? 1 : 0, IsWindowVisible(control) ? 1 : 0, position, text);
    return 0;
}

struct ChildSearch {
    const char* className;
};

BOOL CALLBACK printChild(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<ChildSearch*>(data);
    char className[128];
    RECT r;
    if (GetClassNameA(window, className, sizeof className) > 0 && std::strcmp(className, search->className) == 0 &&
        GetWindowRect(window, &r)) {
        std::printf("%d %ld %ld %ld %ld\n", IsWindowVisible(window) ? 1 : 0, r.left, r.top, r.right, r.bottom);
    }
    return TRUE;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "desktop") == 0) {
        std::printf("%ld\n", static_cast<long>(reinterpret_cast<LONG_PTR>(GetDesktopWindow())));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "find") == 0) {
        return find(argv[2], argc >= 4 ? std::atof(argv[3]) : 10.0);
    }
    if (argc >= 3 && std::strcmp(argv[1], "gone") == 0) {
        return gone(argv[2], argc >= 4 ? std::atof(argv[3]) : 10.0);
    }
    if (argc >= 4 && std::strcmp(argv[1], "item") == 0) {
        HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::atol(argv[2])));
        return itemText(window, std::atoi(argv[3]));
    }
    if (argc >= 3 && std::strcmp(argv[1], "rect") == 0) {
        HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::atol(argv[2])));
        return rect(window, argc >= 4 ? std::atoi(argv[3]) : 0);
    }
    if (argc >= 3 && std::strcmp(argv[1], "all") == 0) {
        EnumWindows(printMatching, reinterpret_cast<LPARAM>(argv[2]));
        return 0;
    }
    if (argc >= 5 && std::strcmp(argv[1], "host") == 0) {
        return host(std::atoi(argv[2]), std::atoi(argv[3]), argv[4]);
    }
    if (argc >= 3 && std::strcmp(argv[1], "text") == 0) {
        HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::atol(argv[2])));
        EnumChildWindows(window, printText, 0);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "run") == 0) {
        return run();
    }
    if (argc >= 4 && std::strcmp(argv[1], "state") == 0) {
        return itemState(reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::atol(argv[2]))), std::atoi(argv[3]));
    }
    if (argc >= 4 && std::strcmp(argv[1], "dpichanged") == 0) {
        // The message a move to a monitor of another scaling sends, without a suggested frame (a pointer would
        // not cross into the other process).
        const WPARAM dpi = static_cast<WPARAM>(std::atoi(argv[3]));
        SendMessageA(reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::atol(argv[2]))), 0x02E0, MAKEWPARAM(dpi, dpi), 0);
        return 0;
    }
    if (argc >= 4 && std::strcmp(argv[1], "children") == 0) {
        ChildSearch search{argv[3]};
        EnumChildWindows(reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::atol(argv[2]))), printChild,
                         reinterpret_cast<LPARAM>(&search));
        return 0;
    }
    std::fprintf(stderr, "usage: wintool desktop | find <caption> [seconds] | gone <caption> [seconds] | "
                         "rect <handle> [item id] | text <handle> | item <handle> <item id> | run | all <caption> | "
                         "host <w> <h> <file>"
                         " | state <handle> <id> | children <handle> <class> | dpichanged <handle> <dpi>\n");
    return 2;
}
