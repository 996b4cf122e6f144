#include "mail/EmailDialog.h"

#include "app/Registry.h"
#include "app/Settings.h"
#include "mail/EmailForm.h"
#include "resources/EmailDialog.h"

namespace kw {
namespace wv {

namespace {

const int FieldLimit = 45;
// A field is read into this many bytes, whatever the limit on typing let in.
const int FieldBuffer = 128;

int fieldId(int field) { return IDC_SENDER_NAME + field; }

void onInitDialog(HWND dialog) {
    for (int field = 0; field < EmailForm::FieldCount; ++field) {
        String value;
        readRegistryString(HKEY_CURRENT_USER, SettingsKey, EmailForm::valueName(field), value);
        SetDlgItemTextA(dialog, fieldId(field), value.getText());
        SendDlgItemMessageA(dialog, fieldId(field), EM_LIMITTEXT, FieldLimit, 0);
    }
}

void onOk(HWND dialog) {
    EmailForm form;
    for (int field = 0; field < EmailForm::FieldCount; ++field) {
        char text[FieldBuffer];
        GetDlgItemTextA(dialog, fieldId(field), text, sizeof text);
        form.fields[field] = text;
    }
    String refusal;
    if (!form.accept(MailRequest::get(), refusal)) {
        MessageBoxA(dialog, refusal.getText(), "Invalid data!", MB_OK | MB_ICONERROR);
        return;
    }
    for (int i = 0; i < EmailForm::FieldCount; ++i) {
        int field = EmailForm::storeOrder(i);
        writeRegistryString(HKEY_CURRENT_USER, SettingsKey, EmailForm::valueName(field), form.fields[field]);
    }
    EndDialog(dialog, IDOK);
}

} // namespace

INT_PTR CALLBACK emailDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
    switch (message) {
    case WM_INITDIALOG:
        onInitDialog(dialog);
        return 1;
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            onOk(dialog);
            return 1;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return 1;
        }
        return 0;
    }
    return 0;
}

INT_PTR runEmailDialog(HINSTANCE instance, HWND owner) {
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_EMAIL), owner, emailDialogProc, 0);
}

} // namespace wv
} // namespace kw
