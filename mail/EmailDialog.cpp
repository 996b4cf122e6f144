/*
 * Runs the email form as a modal Win32 dialog. runEmailDialog() passes the address of its
 * EmailDialogRun as the creation parameter, WM_INITDIALOG keeps it in the dialog's user data, and
 * later messages fetch it from there. The value given to EndDialog() decides whether the caller
 * sees success.
 */
#include "mail/EmailDialog.h"

#include "library/Settings.h"
#include "mail/EmailControls.h"
#include "mail/EmailForm.h"

namespace kw {
namespace wv {

namespace {

const int FieldLimit = 45;
// A field is read into this many bytes, whatever the limit on typing let in.
const int FieldBuffer = 128;

// Relies on the control identifiers being consecutive and in field order: field 3 is 1114,
// IDC_RECIPIENT_EMAIL_1.
int fieldId(int field) { return IDC_SENDER_NAME + field; }

// What one run of the dialog works with; the dialog's user data while it is open.
struct EmailDialogRun {
    SettingsStore& settings;
    MailRequest& request;
};

void onInitDialog(HWND dialog, EmailDialogRun& run) {
    for (int field = 0; field < EmailForm::FieldCount; ++field) {
        String value;
        readSettingText(run.settings, String(EmailForm::valueName(field)), value);
        SetDlgItemTextA(dialog, fieldId(field), value.getText());
        // This limits what the user types, not text set by the program, so a longer stored value
        // stays whole in the field.
        SendDlgItemMessageA(dialog, fieldId(field), EM_LIMITTEXT, FieldLimit, 0);
    }
}

void onOk(HWND dialog, EmailDialogRun& run) {
    EmailForm form;
    for (int field = 0; field < EmailForm::FieldCount; ++field) {
        char text[FieldBuffer];
        // Longer text is cut to 127 characters and the terminating zero.
        GetDlgItemTextA(dialog, fieldId(field), text, sizeof text);
        form.fields[field] = text;
    }
    String refusal;
    if (!form.accept(run.request, refusal)) {
        MessageBoxA(dialog, refusal.getText(), "Invalid data!", MB_OK | MB_ICONERROR);
        // Without EndDialog() the dialog stays open for correction, and no setting is written.
        return;
    }
    for (int i = 0; i < EmailForm::FieldCount; ++i) {
        int field = EmailForm::storeOrder(i);
        writeSettingText(run.settings, String(EmailForm::valueName(field)), form.fields[field]);
    }
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK emailDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        // Stored first, so that messages sent while the fields are being filled already find the
        // run.
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        onInitDialog(dialog, *reinterpret_cast<EmailDialogRun*>(lParam));
        return 1;
    }
    EmailDialogRun* run = reinterpret_cast<EmailDialogRun*>(GetWindowLongPtrA(dialog, DWLP_USER));
    // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG, while the user data is still
    // zero; 0 leaves them to the default handling.
    if (!run) return 0;
    switch (message) {
    case WM_CLOSE:
        EndDialog(dialog, IDCANCEL);
        return 1;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            onOk(dialog, *run);
            return 1;
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return 1;
        }
        return 0;
    }
    return 0;
}

} // namespace

bool runEmailDialog(HINSTANCE instance, HWND owner, SettingsStore& settings, MailRequest& request) {
    // May live on the stack because DialogBoxParamA() returns only after the dialog has ended. If
    // the dialog cannot be created, its result is not IDOK and the caller gets false.
    EmailDialogRun run{settings, request};
    return DialogBoxParamA(instance, MAKEINTRESOURCEA(IDD_EMAIL), owner, emailDialogProc,
                           reinterpret_cast<LPARAM>(&run)) == IDOK;
}

} // namespace wv
} // namespace kw
