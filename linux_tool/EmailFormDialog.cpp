/*
 * Asks for a mail's sender and recipients in a Qt form. The constructor fills the line edits from
 * the settings, accept() has EmailForm check them into _request and stores them, and run() copies
 * _request out once the dialog has closed with OK. One field number links a label, its line edit
 * and its settings name.
 */
#include "linux_tool/EmailFormDialog.h"

#include "library/Settings.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>

namespace kw::wv {

namespace {

// As many characters as the Windows form lets in.
const int FieldLimit = 45;
// Indexed by field number, so the order must match EmailForm's fields. The letter after & is the
// Alt shortcut.
const char* const FieldLabels[EmailForm::FieldCount] = {
    "Your &name:",          "Your &email address:",   "Recipient name &1:", "Recipient email address 1:",
    "Recipient name &2:",   "Recipient email address 2:", "Recipient name &3:", "Recipient email address 3:"};

} // namespace

EmailFormDialog::EmailFormDialog(SettingsStore& settings, QWidget* parent) : QDialog(parent), _settings(settings) {
    setWindowTitle("Email Picture Frame");
    auto* form = new QFormLayout(this);
    for (int field = 0; field < EmailForm::FieldCount; ++field) {
        // Created without a parent: addRow() places it under the dialog, which then deletes it.
        _fields[field] = new QLineEdit();
        _fields[field]->setMaxLength(FieldLimit);
        _fields[field]->setObjectName(QString("field%1").arg(field));
        String value;
        readSettingText(_settings, String(EmailForm::valueName(field)), value);
        _fields[field]->setText(QString::fromUtf8(value.getText()));
        form->addRow(FieldLabels[field], _fields[field]);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &EmailFormDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &EmailFormDialog::reject);
    form->addRow(buttons);
}

bool EmailFormDialog::run(MailRequest& request) {
    // On Cancel the caller's request stays untouched.
    if (exec() != QDialog::Accepted) return false;
    request = _request;
    return true;
}

void EmailFormDialog::accept() {
    EmailForm form;
    for (int field = 0; field < EmailForm::FieldCount; ++field) {
        form.fields[field] = String(_fields[field]->text().toUtf8().constData());
    }
    // Started afresh on each OK, so nothing from a refused attempt carries over.
    _request = MailRequest();
    String refusal;
    if (!form.accept(_request, refusal)) {
        QMessageBox::critical(this, "Invalid data!", QString::fromUtf8(refusal.getText()));
        // Leaving without QDialog::accept() keeps the dialog open with the typed text, and nothing
        // is stored.
        return;
    }
    for (int i = 0; i < EmailForm::FieldCount; ++i) {
        const int field = EmailForm::storeOrder(i);
        writeSettingText(_settings, String(EmailForm::valueName(field)), form.fields[field]);
    }
    QDialog::accept();
}

} // namespace kw::wv
