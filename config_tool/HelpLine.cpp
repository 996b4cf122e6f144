// Help records live until the process ends: a subclassed window keeps helpWindowProc for its whole life.
#include "config_tool/HelpLine.h"

#include "config_tool/HelpTable.h"

namespace kw::wv {

namespace {

// Never destroyed: windows may still receive messages while the process's statics are torn down.
HelpTable& helpTable() {
    static HelpTable* table = new HelpTable();
    return *table;
}

HWND helpDialog = nullptr;

uintptr_t handleNumber(HWND window) { return reinterpret_cast<uintptr_t>(window); }

} // namespace

void setHelpDialog(HWND dialog) { helpDialog = dialog; }

void addHelpInformation(HWND window, const String& text) {
    void* oldProc = reinterpret_cast<void*>(GetWindowLongPtrA(window, GWLP_WNDPROC));
    helpTable().add(handleNumber(window), oldProc, text);
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(helpWindowProc));
}

LRESULT CALLBACK helpWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    const HelpInformation* record = helpTable().find(handleNumber(window));
    if (record == nullptr) {
        return 1;
    }
    if (message == WM_MOUSEMOVE && helpTable().enter(*record)) {
        SetDlgItemTextA(helpDialog, HELP_LINE_ID, record->text.getText());
    }
    return CallWindowProcA(reinterpret_cast<WNDPROC>(record->oldWindowProc), window, message, wParam, lParam);
}

} // namespace kw::wv
