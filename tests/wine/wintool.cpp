// Test helper run under Wine: answers questions about windows that shell scripts cannot ask.
//   wintool desktop                  prints the desktop window's handle (decimal)
//   wintool find <caption> [secs]    waits for a top-level window with that caption, prints its handle
//   wintool rect <handle> [item id]  prints the screen rectangle of a window or a dialog item: left top right bottom
//   wintool text <handle>            prints the texts of the window's child windows, one a line (a message box's
//                                    message and buttons)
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

BOOL CALLBACK printText(HWND window, LPARAM) {
    char text[4096];
    if (GetWindowTextA(window, text, sizeof text) > 0) {
        std::printf("%s\n", text);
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
    if (argc >= 3 && std::strcmp(argv[1], "rect") == 0) {
        HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::atol(argv[2])));
        return rect(window, argc >= 4 ? std::atoi(argv[3]) : 0);
    }
    if (argc >= 3 && std::strcmp(argv[1], "text") == 0) {
        HWND window = reinterpret_cast<HWND>(static_cast<LONG_PTR>(std::atol(argv[2])));
        EnumChildWindows(window, printText, 0);
        return 0;
    }
    std::fprintf(stderr, "usage: wintool desktop | find <caption> [seconds] | rect <handle> [item id] | text <handle>\n");
    return 2;
}
