/*
 * Builds the tool's single window from Qt widgets and ties it to a ConfigurationTool. Control runs
 * in a loop: a click or a choice enters a small handler, the handler calls the tool with the
 * preview's graphics context current, and the tool answers through WindowView, which writes back
 * into the widgets. The two sides share the map from item numbers to widgets, so a control has to
 * be registered there before the tool or the help texts can reach it. Start-up has two stages: the
 * constructor shows the pictures, and the picture frame follows when the preview reports that it
 * is ready. The window ends either through leave(), for "Done" and the link, or through
 * closeEvent(), which may ask first.
 */
#include "linux_tool/ConfigWindow.h"

#include "BuildSettings.h"
#include "config_tool/ConfigurationControls.h"
#include "config_tool/HelpTexts.h"
#include "description/PictureFrameDescription.h"
#include "foundation/Util.h"
#include "library/Library.h"
#include "library/LibraryCommit.h"
#include "library/PictureFrameLibrary.h"
#include "library/Settings.h"
#include "library/SystemServices.h"
#include "linux/MailHandOff.h"
#include "linux_tool/CropperWidget.h"
#include "linux_tool/EmailFormDialog.h"
#include "mail/PictureFrameFile.h"
#include "linux_tool/PreviewWidget.h"
#include "scene/PictureFrameSelection.h"

#include <QCloseEvent>
#include <QDir>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kw::wv {

namespace {

// The picture kinds the tool reads, every one first, each in both cases: names on Linux are case-sensitive and
// cameras write ".JPG".
QString pictureFilter() {
    // Aggregate initialisation fills the unused places of extensions with null. The loop below
    // stops at the first null, while JPEG uses all four places and ends with the array itself.
    const struct {
        const char* name;
        const char* extensions[4];
    } kinds[] = {{"JPEG", {"jpg", "jpeg", "jpe", "jfif"}},
                 {"PNG", {"png"}},
                 {"BMP", {"bmp", "dib"}},
                 {"GIF", {"gif"}},
                 {"TIFF", {"tif", "tiff"}}};
    QStringList all;
    QStringList filters;
    for (const auto& kind : kinds) {
        QStringList patterns;
        for (const char* extension : kind.extensions) {
            if (extension == nullptr) break;
            // "jpg" gives "*.jpg" and "*.JPG"; a mixed spelling such as ".Jpg" matches neither.
            patterns << QString("*.%1").arg(extension) << QString("*.%1").arg(QString(extension).toUpper());
        }
        all << patterns;
        filters << QString("%1 (%2)").arg(kind.name, patterns.join(' '));
    }
    // Put in front only now, because the combined list is complete only after the last kind. The
    // result reads "All pictures (*.jpg *.JPG …);;JPEG (…);;PNG (…)…", where ";;" is the separator
    // Qt expects between filters, and the first entry is the one preselected.
    filters.prepend(QString("All pictures (%1)").arg(all.join(' ')));
    return filters.join(";;");
}

// The colour chooser's custom colours are kept as the Windows program keeps them: 0x00bbggrr.
QColor fromColorRef(uint32_t value) { return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF); }
// The inverse of fromColorRef, with alpha dropped: red 0, green 128, blue 255 becomes 0x00FF8000,
// and fromColorRef takes red from the lowest byte again.
uint32_t toColorRef(const QColor& c) {
    return static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
           (static_cast<uint32_t>(c.blue()) << 16);
}

// Paints a filled rectangle with a half-transparent black edge. The pixmap is allocated in device
// pixels but painted in logical ones: at ratio 2 a 30 by 12 swatch has 60 by 24 pixels and stays
// sharp.
QIcon swatch(const Color& color, const QSize& size, qreal ratio) {
    QPixmap pixmap(size * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(QColor(color.r, color.g, color.b));
    QPainter painter(&pixmap);
    painter.setPen(QColor(0, 0, 0, 128));
    // drawRect with a one-pixel pen covers one pixel more than the width and height it is given,
    // hence the minus one; without it the right and bottom edges would fall outside the pixmap.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pixmap);
}

const QSize SwatchSize(30, 12);

} // namespace

// The tool's only way to the widgets. Being nested, it may use the window's private members, and
// it keeps no state of its own: whatever must be remembered, such as the button colours or the
// mail request, lives in the window.
class ConfigWindow::WindowView : public ConfigurationView {
public:
    // Built before any widget exists, so the constructor may only store the reference.
    explicit WindowView(ConfigWindow& window) : _w(window) {}

    // One call serves labels, fields and buttons, so the widget's real type picks the setter. An
    // item that is not registered, or is of another type, is passed over silently.
    void setItemText(int item, const String& text) override {
        const QString value = QString::fromUtf8(text.getText());
        QWidget* widget = find(item);
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(value);
        else if (auto* field = qobject_cast<QLineEdit*>(widget)) field->setText(value);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget)) button->setText(value);
    }
    void enableItem(int item, bool enabled) override {
        if (QWidget* widget = find(item)) widget->setEnabled(enabled);
    }
    void showItem(int item, bool shown) override {
        if (QWidget* widget = find(item)) widget->setVisible(shown);
    }
    // False means there is no such field. An empty field still returns true but leaves text as the
    // caller had it, so a caller that needs to notice emptiness must set text beforehand.
    bool readFieldLine(int item, String& text) override {
        auto* field = qobject_cast<QLineEdit*>(find(item));
        if (field == nullptr) return false;
        const QByteArray line = field->text().toUtf8();
        if (!line.isEmpty()) text = String(line.constData());
        return true;
    }
    int getTrackbarPosition(int item) override {
        auto* slider = qobject_cast<QSlider*>(find(item));
        return slider ? slider->value() : 0;
    }
    // The slider clamps the position to its range of 0 to 100. No signal is connected to the
    // sliders; the tool learns of movement by polling, through the preview's callback.
    void setTrackbarPosition(int item, int position) override {
        if (auto* slider = qobject_cast<QSlider*>(find(item))) slider->setValue(position);
    }
    // An exact, case-sensitive search. An unknown name gives -1, which leaves the box with nothing
    // selected, just as clearFrameClass does.
    void selectFrameClass(const String& className) override {
        _w._frameClass->setCurrentIndex(_w._frameClass->findText(QString::fromUtf8(className.getText()),
                                                                 Qt::MatchExactly | Qt::MatchCaseSensitive));
    }
    void clearFrameClass() override { _w._frameClass->setCurrentIndex(-1); }

    // In _arrows, places 0 and 1 are the picture frame's left and right arrows, and 2 and 3 the
    // picture's.
    void showFrameArrows(bool shown) override {
        _w._arrows[0]->setVisible(shown);
        _w._arrows[1]->setVisible(shown);
    }
    void showPictureArrows(bool shown) override {
        _w._arrows[2]->setVisible(shown);
        _w._arrows[3]->setVisible(shown);
    }
    int getColorButtonCount() const override { return static_cast<int>(_w._colorButtons.size()); }
    void showColorButton(int index, bool shown) override { _w._colorButtons[index]->setVisible(shown); }
    // Name and colour are kept beside the button because the icon cannot give them back: the
    // swatch is drawn opaque, while the stored colour keeps its alpha. The index must be below
    // getColorButtonCount(); it is not checked here.
    void setColorButton(int index, const String& material, const Color& color) override {
        _w._colorNames[index] = material;
        _w._colors[index] = color;
        QToolButton* button = _w._colorButtons[index];
        button->setIcon(swatch(color, SwatchSize, _w.devicePixelRatioF()));
        button->setAccessibleName(QString::fromUtf8(material.getText()));
    }
    Color getColorButtonColor(int index) const override { return _w._colors[index]; }
    String getColorButtonName(int index) const override { return _w._colorNames[index]; }

    // Anything but "Yes", closing the box included, counts as no.
    bool askYesNo(const String& text, const String& caption) override {
        return QMessageBox::question(&_w, qt(caption), qt(text), QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    }
    void showInformation(const String& text, const String& caption) override {
        QMessageBox::information(&_w, qt(caption), qt(text));
    }
    void showError(const String& text, const String& caption) override {
        QMessageBox::critical(&_w, qt(caption), qt(text));
    }
    // "Cancel" is the only button with the reject role, so Escape counts as pressing it and leads
    // back to the tool. Leaving unsaved therefore takes a click on "Continue".
    SaveAnswer askAfterFailedSave(const String& text, const String& caption) override {
        QMessageBox box(QMessageBox::Warning, qt(caption), qt(text), QMessageBox::NoButton, &_w);
        QPushButton* again = box.addButton("Try Again", QMessageBox::AcceptRole);
        QPushButton* back = box.addButton("Cancel", QMessageBox::RejectRole);
        box.addButton("Continue", QMessageBox::DestructiveRole);
        box.setDefaultButton(again);
        box.exec();
        if (box.clickedButton() == again) return SaveAnswer::TryAgain;
        if (box.clickedButton() == back) return SaveAnswer::BackToTool;
        return SaveAnswer::LeaveUnsaved;
    }
    // Save is the default button. Whatever is neither Save nor Discard, Escape included, keeps the
    // window open.
    CloseAnswer askBeforeClosing(const String& text, const String& caption) override {
        const auto answer = QMessageBox::question(&_w, qt(caption), qt(text),
                                                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                                  QMessageBox::Save);
        if (answer == QMessageBox::Save) return CloseAnswer::Save;
        if (answer == QMessageBox::Discard) return CloseAnswer::Discard;
        return CloseAnswer::Stay;
    }
    // On cancel the dialog returns an empty name and path stays untouched. The path is handed on
    // in the local 8-bit encoding used for file names, whereas the shown texts are converted from
    // UTF-8.
    bool choosePictureFile(const String& initialDirectory, String& path) override {
        const QString chosen = QFileDialog::getOpenFileName(&_w, "New Picture", qt(initialDirectory), pictureFilter());
        if (chosen.isEmpty()) return false;
        path = String(chosen.toLocal8Bit().constData());
        return true;
    }
    // Qt keeps the custom colours for the whole application, so the caller's sixteen are loaded
    // before the dialog and read back after it. The loops stop at whichever is smaller, the array
    // or Qt's own count.
    bool chooseColor(int button, Color& color, uint32_t customColors[16]) override {
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
            QColorDialog::setCustomColor(i, fromColorRef(customColors[i]));
        }
        const QColor chosen = QColorDialog::getColor(QColor(color.r, color.g, color.b), _w._colorButtons[button]);
        // Read back before the cancel check: custom colours the user defined are kept even when no
        // colour is chosen.
        for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
            customColors[i] = toColorRef(QColorDialog::customColor(i));
        }
        if (!chosen.isValid()) return false;
        // The dialog is opened without an alpha channel, so the old alpha is carried over.
        color = Color{static_cast<unsigned char>(chosen.red()), static_cast<unsigned char>(chosen.green()),
                      static_cast<unsigned char>(chosen.blue()), color.a};
        return true;
    }

    // Fills the window's mail request, which mailPictureFrame reads afterwards; the dialog itself
    // is gone by then.
    bool runEmailDialog() override {
        EmailFormDialog dialog(_w._system, &_w);
        return dialog.run(_w._mailRequest);
    }
    // Needs a current picture frame, since the instance is dereferenced without a check. The same
    // holds for savePictureFrame.
    MailOutcome mailPictureFrame(String& errorMessage) override {
        return handToMailProgram(_w._library.workingDirectory, *_w._library.currentInstance, currentClass(),
                                 _w._mailRequest, errorMessage);
    }
    // Starts in the home directory with the suggested name filled in. The default suffix completes
    // a name typed without one: "summer" becomes "summer.pfa". On cancel path is left as it was.
    bool choosePictureFrameFile(const String& fileName, String& path) override {
        QFileDialog dialog(&_w, "Save Picture Frame", QDir::homePath(), "Zintaro picture frame (*.pfa)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("pfa");
        dialog.selectFile(qt(fileName));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        path = String(dialog.selectedFiles().first().toLocal8Bit().constData());
        return true;
    }
    bool savePictureFrame(const String& path, String& errorMessage) override {
        // The qualified name is needed: an unqualified call would find this member function
        // instead of the free one.
        return kw::wv::savePictureFrame(_w._library.workingDirectory, *_w._library.currentInstance, currentClass(),
                                        path, errorMessage);
    }

    bool readPictureDirectory(String& directory) override {
        return readSettingText(_w._system, String("pictureDirectory"), directory);
    }
    void writePictureDirectory(const String& directory) override {
        writeSettingText(_w._system, String("pictureDirectory"), directory);
    }

private:
    // Looked up afresh at each call, because changing the class or selecting another frame changes
    // the answer.
    const PictureFrameDescription* currentClass() const {
        PictureFrameDescription* frameClass = nullptr;
        _w._library.classes.get(&_w._library.currentInstance->getClassName(), frameClass);
        return frameClass;
    }
    static QString qt(const String& text) { return QString::fromUtf8(text.getText()); }
    // Uses find rather than the map's index operator, which would insert a null entry for an
    // unknown item, and describeLayout later dereferences each entry.
    QWidget* find(int item) const {
        auto it = _w._items.find(item);
        return it == _w._items.end() ? nullptr : it->second;
    }
    ConfigWindow& _w;
};

ConfigWindow::ConfigWindow(Library& library, SystemServices& system, SkinningPasses passes)
    : _library(library), _system(system), _passes(passes), _view(new WindowView(*this)) {
    // The tool must exist before the boxes are built, because buildPicturesBox hands it the
    // cropper. The callback lets the tool ask for another picture frame without knowing the
    // preview's selector.
    _tool.reset(new ConfigurationTool(_library, _system, *_view, [this](int index) { selectPictureFrame(index); }));
    _tool->setPictureDecoder(&_decoder);
    setWindowTitle(QString("Zintaro (%1)").arg(ZT_WEB_ADDRESS));
    auto* top = new QHBoxLayout();
    top->addWidget(buildFramesBox());
    top->addWidget(buildPicturesBox());
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buildBottomRow());
    // Ties the window to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Comes after all three builders, since it looks up the widgets they registered.
    registerHelpTexts();
    // Until the preview's context exists there is no picture frame to show, only the pictures.
    _tool->selectPicture(0);
    _tool->refreshCommandControls();
}

// Defaulted here and not in the header, because the unique pointer to WindowView needs the
// complete class to delete it. Members go in reverse order, so the tool is destroyed before the
// view and the decoder it uses.
ConfigWindow::~ConfigWindow() = default;

// Item 0 means a label the tool never addresses, which stays out of the map. The label has no
// parent yet; the layout it is added to gives it one, and with it an owner.
QLabel* ConfigWindow::label(int item, const char* text) {
    auto* widget = new QLabel(text);
    if (item != 0) _items[item] = widget;
    return widget;
}

// The handler is a pointer to a member of the window, so commands that need runThen and those that
// manage the context themselves, such as done, are connected in the same way.
QPushButton* ConfigWindow::commandButton(int item, const char* text, void (ConfigWindow::*command)()) {
    auto* button = new QPushButton(text);
    _items[item] = button;
    connect(button, &QPushButton::clicked, this, [this, command] { (this->*command)(); });
    return button;
}

QWidget* ConfigWindow::buildFramesBox() {
    auto* box = new QGroupBox("Picture Frames");
    auto* layout = new QVBoxLayout(box);
    auto* commands = new QHBoxLayout();
    commands->addStretch();
    commands->addWidget(commandButton(IDC_NEW_PICTURE_FRAME, "&New Picture Frame", &ConfigWindow::newPictureFrame));
    commands->addWidget(
        commandButton(IDC_DELETE_PICTURE_FRAME, "&Delete Picture Frame", &ConfigWindow::deletePictureFrame));
    commands->addStretch();
    layout->addLayout(commands);

    auto* stage = new QHBoxLayout();
    const char* names[2] = {"pictureFrameLeft", "pictureFrameRight"};
    for (int i = 0; i < 2; ++i) {
        _arrows[i] = new QToolButton();
        _arrows[i]->setArrowType(i == 0 ? Qt::LeftArrow : Qt::RightArrow);
        _arrows[i]->setObjectName(names[i]);
        _arrows[i]->setAccessibleName(i == 0 ? "Previous picture frame" : "Next picture frame");
        // A hidden arrow keeps its place; otherwise the preview would shift whenever the tool
        // shows or hides the arrows.
        QSizePolicy keep = _arrows[i]->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        _arrows[i]->setSizePolicy(keep);
        const int step = i == 0 ? -1 : 1;
        connect(_arrows[i], &QToolButton::clicked, this,
                [this, step] { runThen([this, step] { _tool->movePictureFrame(step); }); });
    }
    // The first callback has the tool poll the sliders, the second starts the second stage of
    // start-up, onPreviewReady.
    _preview = new PreviewWidget(_library, PreviewSide, _passes, [this] { _tool->pollTrackbars(); },
                                 [this] { onPreviewReady(); });
    _items[IDC_PREVIEW_HOST] = _preview;
    stage->addWidget(_arrows[0], 0, Qt::AlignBottom);
    stage->addWidget(_preview);
    stage->addWidget(_arrows[1], 0, Qt::AlignBottom);
    layout->addLayout(stage);

    auto* grid = new QGridLayout();
    _frameClass = new QComboBox();
    _items[IDC_FRAME_CLASS] = _frameClass;
    // The iterator has reached its end when its key is null.
    for (auto it = _library.classes.getIterator(); it.getKey(); it.next()) {
        PictureFrameDescription* model = nullptr;
        it.getValue(model);
        _frameClass->addItem(QString::fromUtf8(model->getClassName().getText()));
    }
    _frameClass->model()->sort(0);
    _frameClass->setCurrentIndex(0);
    // Only the user's choice changes the class; the tool's own selections do not.
    connect(_frameClass, &QComboBox::activated, this, [this](int index) {
        // The class goes to the tool by name, because the sorted list's index says nothing about
        // the library's own order.
        const QByteArray name = _frameClass->itemText(index).toUtf8();
        runThen([this, name] { _tool->changeClass(String(name.constData())); });
    });
    QLabel* classLabel = label(IDC_FRAME_CLASS_LABEL, "&Frame");
    classLabel->setBuddy(_frameClass);
    grid->addWidget(classLabel, 0, 0);
    grid->addWidget(_frameClass, 0, 1, 1, 2);
    _frameDescription = new QLineEdit();
    _frameDescription->setMaxLength(ConfigurationTool::DESCRIPTION_LIMIT);
    _items[IDC_FRAME_DESCRIPTION] = _frameDescription;
    QLabel* descriptionLabel = label(IDC_FRAME_DESCRIPTION_LABEL, "Des&cription");
    descriptionLabel->setBuddy(_frameDescription);
    grid->addWidget(descriptionLabel, 1, 0);
    grid->addWidget(_frameDescription, 1, 1);
    grid->addWidget(label(IDC_FRAME_COUNTER, "0 of 0"), 1, 2);
    layout->addLayout(grid);

    auto* colors = new QGridLayout();
    // The buttons, their colours and their names are pushed together, so one index addresses all
    // three vectors. Labels use consecutive item numbers from IDC_COLOR_LABEL_FIRST on.
    for (int i = 0; i < 6; ++i) {
        auto* button = new QToolButton();
        button->setIconSize(SwatchSize);
        QSizePolicy keep = button->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        button->setSizePolicy(keep);
        connect(button, &QToolButton::clicked, this, [this, i] { runThen([this, i] { _tool->chooseColor(i); }); });
        _colorButtons.push_back(button);
        _colors.push_back(Color{0, 0, 0, 0});
        _colorNames.push_back(String());
        QLabel* name = label(IDC_COLOR_LABEL_FIRST + i, "");
        name->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        name->setBuddy(button);
        // Three pairs of label and button to a row: button 4 comes to row 1, with its label in
        // column 2 and itself in column 3.
        colors->addWidget(name, i / 3, 2 * (i % 3));
        colors->addWidget(button, i / 3, 2 * (i % 3) + 1);
    }
    layout->addLayout(colors);

    auto* sliders = new QGridLayout();
    // Each row carries the address of the member that receives its slider, so one loop can build
    // both sliders and still set the right field.
    const struct {
        int item;
        QSlider** slider;
        int low;
        const char* lowText;
        int high;
        const char* highText;
    } rows[] = {{IDC_FREQUENCY, &_frequency, IDC_PLAY_SELDOM, "Play Seldom", IDC_PLAY_OFTEN, "Play Often"},
                {IDC_PLAY_TIME, &_playTime, IDC_SHORT_PLAYTIME, "Short Playtime", IDC_LONG_PLAYTIME, "Long Playtime"}};
    for (int row = 0; row < 2; ++row) {
        auto* slider = new QSlider(Qt::Horizontal);
        slider->setRange(0, 100);
        slider->setPageStep(10);
        *rows[row].slider = slider;
        _items[rows[row].item] = slider;
        QLabel* low = label(rows[row].low, rows[row].lowText);
        low->setBuddy(slider);
        sliders->addWidget(low, row, 0);
        sliders->addWidget(slider, row, 1);
        sliders->addWidget(label(rows[row].high, rows[row].highText), row, 2);
    }
    layout->addLayout(sliders);
    auto* mail = new QHBoxLayout();
    mail->addStretch();
    mail->addWidget(commandButton(IDC_EMAIL, "&Email…", &ConfigWindow::email));
    layout->addLayout(mail);
    return box;
}

// Needs the tool, for setCropper, but touches the preview only inside the listener.
QWidget* ConfigWindow::buildPicturesBox() {
    auto* box = new QGroupBox("Pictures");
    auto* layout = new QVBoxLayout(box);
    auto* commands = new QHBoxLayout();
    commands->addStretch();
    commands->addWidget(commandButton(IDC_NEW_PICTURE, "New &Picture…", &ConfigWindow::newPicture));
    commands->addWidget(commandButton(IDC_DELETE_PICTURE, "De&lete Picture", &ConfigWindow::deletePicture));
    commands->addWidget(commandButton(IDC_RESET_PICTURE, "&Reset Picture", &ConfigWindow::resetPicture));
    commands->addStretch();
    layout->addLayout(commands);

    auto* stage = new QHBoxLayout();
    const char* names[2] = {"pictureLeft", "pictureRight"};
    for (int i = 0; i < 2; ++i) {
        // A reference to the array's place, so the assignment below fills _arrows[2] and then
        // _arrows[3].
        QToolButton*& arrow = _arrows[2 + i];
        arrow = new QToolButton();
        arrow->setArrowType(i == 0 ? Qt::LeftArrow : Qt::RightArrow);
        arrow->setObjectName(names[i]);
        arrow->setAccessibleName(i == 0 ? "Previous picture" : "Next picture");
        QSizePolicy keep = arrow->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        arrow->setSizePolicy(keep);
        const int step = i == 0 ? -1 : 1;
        connect(arrow, &QToolButton::clicked, this, [this, step] { runThen([this, step] { _tool->movePicture(step); }); });
    }
    _cropper = new CropperWidget(CropperSide, &_decoder);
    // The crop goes straight to the tool and not through runThen, so the commands' enabling is not
    // refreshed here.
    _cropper->setListener([this](bool editable, Image* image) {
        _preview->makeCurrent();
        _tool->imageCropped(editable, image);
    });
    _tool->setCropper(_cropper);
    stage->addWidget(_arrows[2], 0, Qt::AlignBottom);
    stage->addWidget(_cropper);
    stage->addWidget(_arrows[3], 0, Qt::AlignBottom);
    layout->addLayout(stage);

    QLabel* notice = label(IDC_PICTURE_NOTICE, "");
    notice->setAlignment(Qt::AlignCenter);
    notice->setWordWrap(true);
    layout->addWidget(notice);
    auto* row = new QHBoxLayout();
    _pictureDescription = new QLineEdit();
    _pictureDescription->setMaxLength(ConfigurationTool::DESCRIPTION_LIMIT);
    _items[IDC_PICTURE_DESCRIPTION] = _pictureDescription;
    QLabel* descriptionLabel = label(IDC_PICTURE_DESCRIPTION_LABEL, "Descr&iption");
    descriptionLabel->setBuddy(_pictureDescription);
    row->addWidget(descriptionLabel);
    row->addWidget(_pictureDescription);
    row->addWidget(label(IDC_PICTURE_COUNTER, "0 of 0"));
    layout->addLayout(row);
    _helpLine = label(IDC_HELP_LINE, "");
    _helpLine->setWordWrap(true);
    _helpLine->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the longest text, so that the window does not jump as the line changes.
    _helpLine->setMinimumHeight(3 * _helpLine->fontMetrics().lineSpacing());
    // A fixed width makes the text wrap within the cropper and its two arrows; a long help text
    // would otherwise widen the window, which follows its contents.
    _helpLine->setFixedWidth(_cropper->width() + 2 * _arrows[2]->sizeHint().width());
    layout->addWidget(_helpLine, 0, Qt::AlignHCenter);
    layout->addStretch();
    return box;
}

QWidget* ConfigWindow::buildBottomRow() {
    auto* row = new QWidget();
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    auto* home = new QPushButton(ZT_WEB_ADDRESS);
    home->setFlat(true);
    home->setCursor(Qt::PointingHandCursor);
    _items[IDC_HOME_PAGE] = home;
    connect(home, &QPushButton::clicked, this, [this] { goHome(); });
    layout->addWidget(home);
    QPushButton* done = commandButton(IDC_DONE, "D&one", &ConfigWindow::done);
    // Enter presses this button when no other button claims the key.
    done->setDefault(true);
    layout->addWidget(done);
    return row;
}

// Qt gives positions and sizes in logical units, so each is multiplied by the ratio and rounded: x
// = 41 at ratio 1.5 is 61.5 and is written as 62. The numbered items come in ascending order, as
// the map keeps them.
void ConfigWindow::describeLayout(QTextStream& out) const {
    const qreal ratio = devicePixelRatioF();
    const auto line = [&](const QString& name, const QWidget* widget) {
        const QPoint at = widget->mapToGlobal(QPoint(0, 0));
        out << name << ' ' << qRound(at.x() * ratio) << ' ' << qRound(at.y() * ratio) << ' '
            << qRound(widget->width() * ratio) << ' ' << qRound(widget->height() * ratio) << '\n';
    };
    for (const auto& item : _items) line(QString::number(item.first), item.second);
    for (const QToolButton* arrow : _arrows) line(arrow->objectName(), arrow);
    line("cropper", _cropper);
    for (size_t i = 0; i < _colorButtons.size(); ++i) line(QString("color%1").arg(i), _colorButtons[i]);
}

// The widget's address is the key under which eventFilter finds the text again, so both must form
// it the same way. Without the filter the text would be stored but never shown.
void ConfigWindow::addHelp(QWidget* widget, const char* text) {
    _help.add(reinterpret_cast<uintptr_t>(widget), nullptr, String(text));
    widget->installEventFilter(this);
}

void ConfigWindow::registerHelpTexts() {
    const struct {
        int item;
        const char* text;
    } texts[] = {{IDC_PREVIEW_HOST, help::PREVIEW},
                 {IDC_NEW_PICTURE_FRAME, help::NEW_PICTURE_FRAME},
                 {IDC_DELETE_PICTURE_FRAME, help::DELETE_PICTURE_FRAME},
                 {IDC_FRAME_CLASS, help::FRAME_CLASS},
                 {IDC_FRAME_DESCRIPTION, help::FRAME_DESCRIPTION},
                 {IDC_FREQUENCY, help::FREQUENCY},
                 {IDC_PLAY_TIME, help::PLAY_TIME},
                 {IDC_EMAIL, help::EMAIL},
                 {IDC_NEW_PICTURE, help::NEW_PICTURE},
                 {IDC_DELETE_PICTURE, help::DELETE_PICTURE},
                 {IDC_RESET_PICTURE, help::RESET_PICTURE},
                 {IDC_PICTURE_DESCRIPTION, help::PICTURE_DESCRIPTION},
                 {IDC_HOME_PAGE, help::HOME_PAGE},
                 {IDC_DONE, help::DONE}};
    // The window's own text, which eventFilter falls back on when the pointer leaves a control.
    addHelp(this, help::DIALOG);
    for (const auto& entry : texts) {
        // Each item in the table must already be registered: the index operator would insert a
        // null pointer for a missing one, and addHelp dereferences what it gets.
        addHelp(_items[entry.item], entry.text);
    }
    addHelp(_cropper, help::CROPPER);
    const char* arrows[4] = {help::PREVIOUS_PICTURE_FRAME, help::NEXT_PICTURE_FRAME, help::PREVIOUS_PICTURE,
                             help::NEXT_PICTURE};
    for (int i = 0; i < 4; ++i) addHelp(_arrows[i], arrows[i]);
    for (QToolButton* button : _colorButtons) addHelp(button, help::COLOR_BUTTON);
}

bool ConfigWindow::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    // The pointer over a control, or the keyboard's focus on it, shows its text; leaving it, the window's.
    if (type == QEvent::Enter || type == QEvent::FocusIn || type == QEvent::Leave) {
        QObject* about = type == QEvent::Leave ? this : watched;
        const HelpInformation* record = _help.find(reinterpret_cast<uintptr_t>(about));
        // The line is rewritten only when the table's enter() returns true for the record.
        if (record != nullptr && _help.enter(*record)) {
            _helpLine->setText(QString::fromUtf8(record->text.getText()));
        }
    }
    // The event is only observed. The base class's answer is passed on, so the control still
    // handles it.
    return QWidget::eventFilter(watched, event);
}

void ConfigWindow::selectPictureFrame(int index) {
    PictureFrameSelector(_library, *_preview, true, _tool.get()).select(index);
}

// The order matters: the tool gets the preview before a frame is selected into it, and noteSaved
// comes after the selection and the filled controls, so the state it notes includes them.
void ConfigWindow::onPreviewReady() {
    _tool->setPreview(_preview);
    selectPictureFrame(_library.currentIndex);
    _tool->updateControls();
    _tool->refreshCommandControls();
    _tool->noteSaved();
    // Deferred to the event loop, because the email form is modal and would otherwise hold up the
    // preview inside its own callback.
    if (_emailAtStart) QTimer::singleShot(0, this, [this] { email(); });
}

void ConfigWindow::run(void (ConfigurationTool::*command)()) {
    runThen([this, command] { ((*_tool).*command)(); });
}

// Runs the command at once, before returning, so callers may capture local values freely. Before
// the preview is ready there is no context to make current and the command runs without one; the
// enabling is refreshed in either case.
void ConfigWindow::runThen(const std::function<void()>& command) {
    if (_preview->isReady()) _preview->makeCurrent();
    command();
    _tool->refreshCommandControls();
}

void ConfigWindow::done() { leave(true); }

void ConfigWindow::goHome() {
    // Unlike "Done", leaving through the link keeps the crop as it was last stored.
    _exitAddress = homeAddress(_system);
    leave(false);
}

// The crop and the descriptions are handed over before finish(), so that the save includes them.
// Saving is passed as a callable, which leaves it to the tool when to save and whether to repeat
// it.
void ConfigWindow::leave(bool keepCrop) {
    if (_preview->isReady()) _preview->makeCurrent();
    if (keepCrop) _tool->done();
    _tool->storeDescriptions();
    if (!_tool->finish([this] { return saveDescriptions(_library, _system); })) {
        // The user came back to the tool, so the link's address is dropped; a later "Done" or
        // close must not report it.
        _exitAddress = String();
        return;
    }
    // Set before close(), which calls closeEvent at once; that would otherwise put its question
    // about unsaved changes after everything is settled.
    _leaving = true;
    close();
}

void ConfigWindow::closeEvent(QCloseEvent* event) {
    if (_leaving) {
        event->accept();
        return;
    }
    if (_preview->isReady()) _preview->makeCurrent();
    // Stays true when the tool never calls the save below, as when there is nothing to save
    // through it. With several attempts the last result counts.
    bool saved = true;
    const bool closes = _tool->close([this, &saved] {
        const SaveResult result = saveDescriptions(_library, _system);
        saved = static_cast<bool>(result);
        return result;
    });
    if (!closes) {
        event->ignore();
        return;
    }
    // Changes left unsaved without a failed save count as discarded. If the save failed and the
    // user went on regardless, saved is false and so is _discarded, which tells the two endings
    // apart.
    _discarded = _tool->hasUnsavedChanges() && saved;
    event->accept();
}

} // namespace kw::wv
