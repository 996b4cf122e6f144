// The email form as a Qt dialog: the sender and up to three recipients, filled from the settings, checked by the
// portable EmailForm on OK and remembered in the settings once accepted.
#pragma once

#include "mail/EmailForm.h"

#include <QDialog>

class QLineEdit;

namespace kw::wv {

class SettingsStore;

class EmailFormDialog : public QDialog {
public:
    EmailFormDialog(SettingsStore& settings, QWidget* parent);
    // Runs the dialog; true with request filled when it ended with OK.
    bool run(MailRequest& request);

private:
    void accept() override;

    SettingsStore& _settings;
    MailRequest _request;
    QLineEdit* _fields[EmailForm::FieldCount] = {};
};

} // namespace kw::wv
