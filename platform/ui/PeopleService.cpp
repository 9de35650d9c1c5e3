/*
 * Carries out, through Qt, the questions the UI layer puts to a person: message boxes, file,
 * folder, colour and font choosers, help pages, detached processes and popup menus.
 * QtPeopleService implements PeopleService. People() returns the service installed with
 * SetPeopleService, or else the one Qt service, so a caller can put its own in place. On the
 * offscreen platform the choosers and popup menus return nothing at once. There, message boxes and
 * other modal dialogs are ended by ModalDialogShown, and each unanswered question is written to
 * stderr.
 */
#include "platform/ui/PeopleService.h"

#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QShowEvent>
#include <QStringList>
#include <QUrl>
#include <cstdio>
#include <vector>

#include "platform/ui/Dialog.h"
#include "platform/ui/FileDialogFilter.h"
#include "platform/ui/Resources.h"
#include "platform/ui/WinApp.h"
#include "platform/ui/WindowPlacement.h"

namespace leaf::ui {

namespace {

// Converts with the string's explicit size, so the text need not end at its first null byte.
QString Q(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<int>(text.size())); }

// The system's filter as Qt's filter text: its entries joined by ";;".
QString QtFilter(const std::string& filter) { return FileDialogNameFilters(filter).join(";;"); }

// On a display that nobody sees (the offscreen platform of headless runs) there is no
// person to answer: questions get the answer of Escape, and modal dialogs end at once,
// so nothing waits forever.
bool NobodyCanAnswer() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

// The answer a box gives when no button was clicked. For example, an MB_YESNO box gives IDNO, an
// MB_OK box IDOK, and every type not listed here IDCANCEL.
int EscapeAnswer(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OK: return IDOK;
        case MB_YESNO: return IDNO;
        case MB_ABORTRETRYIGNORE: return IDABORT;
        default: return IDCANCEL;
    }
}

// Writes one line to stderr so an unattended run shows which question went unanswered.
void ReportUnattended(const char* kind, const std::string& text) {
    std::fprintf(stderr, "No person to answer %s: %s\n", kind, text.c_str());
}

// A message box placed as every dialog is: once its text has given it its size, centred
// on its owner's window and inside that screen's work area.
class PlacedMessageBox final : public QMessageBox {
public:
    using QMessageBox::QMessageBox;

protected:
    // Placement runs after Qt's own showEvent, once the text has fixed the box's size, so centring
    // uses the final width and height.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        PlaceOverOwner(this, parentWidget());
    }
};

// Pairs a Qt button with the Win32-style id that MessageBox returns for it.
struct BoxChoice {
    QMessageBox::StandardButton button;
    int id;
};

// The buttons of each box type, in the order the default-button bits count them. Any type not
// listed gets a single OK button.
std::vector<BoxChoice> BoxChoices(UINT type) {
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_ABORTRETRYIGNORE:
            return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        default: return {{QMessageBox::Ok, IDOK}};
    }
}

// Every chooser and menu first checks NobodyCanAnswer. Message boxes instead leave that check to
// ModalDialogShown, so every path ends without waiting on a person.
class QtPeopleService final : public PeopleService {
public:
    // The box runs as every modal dialog does, so on a display nobody sees it ends at once
    // (ModalDialogShown) with the answer of Escape, and a test script may answer it.
    int MessageBox(QWidget* parent, const std::string& text, const std::string& caption, UINT type) override {
        // The box belongs to the dialog in front when one runs.
        PlacedMessageBox box(MessageBoxOwner(parent));
        box.setWindowTitle(Q(caption));
        box.setText(Q(text));
        switch (type & MB_ICONMASK) {
            case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
            case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
            case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
            case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
            default: break;
        }
        // The same list both builds the button set and maps the clicked button back to its id, so
        // the two cannot disagree.
        const std::vector<BoxChoice> choices = BoxChoices(type);
        QMessageBox::StandardButtons buttons;
        for (const BoxChoice& c : choices) buttons |= c.button;
        box.setStandardButtons(buttons);
        // The default-button bits, shifted down by 8, give a zero-based index into the choices. A
        // value of 0x100 gives index 1, the second button. An index past the last choice leaves
        // Qt's own default in place.
        size_t defaultIndex = ((type & MB_DEFMASK) >> 8);
        if (defaultIndex < choices.size()) box.setDefaultButton(choices[defaultIndex].button);
        RunModalLoop(box, 0);
        // When the box was closed without a button, for example by Escape or by ModalDialogShown,
        // no choice matches and EscapeAnswer decides.
        const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
        for (const BoxChoice& c : choices)
            if (c.button == clicked) return c.id;
        return EscapeAnswer(type);
    }

    // Returns an empty vector when the person cancels or nobody can answer. ModalFocusReturn is
    // held for the whole call.
    std::vector<std::string> ChooseFiles(QWidget* parent, const FileDialogRequest& request) override {
        if (NobodyCanAnswer()) {
            ReportUnattended("a file dialog", request.title);
            return {};
        }
        ModalFocusReturn focus(parent);
        QString folder = Q(request.initialFolder);
        // Joins the initial name to the folder with "/". When there is no folder, the name alone
        // is the starting selection.
        if (!request.initialName.empty()) folder = folder.isEmpty() ? Q(request.initialName) : folder + "/" + Q(request.initialName);
        std::vector<std::string> chosen;
        if (request.save) {
            QString path = QFileDialog::getSaveFileName(parent, Q(request.title), folder, QtFilter(request.filter));
            if (!path.isEmpty()) {
                // The default extension is added only when the chosen name has no suffix. With
                // extension "txt", "report" becomes "report.txt", while "report.csv" stays as it
                // is.
                if (!request.defaultExtension.empty() && QFileInfo(path).suffix().isEmpty())
                    path += "." + Q(request.defaultExtension);
                chosen.push_back(path.toStdString());
            }
        } else if (request.multiple) {
            for (const QString& path : QFileDialog::getOpenFileNames(parent, Q(request.title), folder, QtFilter(request.filter)))
                chosen.push_back(path.toStdString());
        } else {
            QString path = QFileDialog::getOpenFileName(parent, Q(request.title), folder, QtFilter(request.filter));
            if (!path.isEmpty()) chosen.push_back(path.toStdString());
        }
        return chosen;
    }

    std::string ChooseFolder(QWidget* parent, const std::string& title, const std::string& initial) override {
        if (NobodyCanAnswer()) {
            ReportUnattended("a folder dialog", title);
            return {};
        }
        ModalFocusReturn focus(parent);
        return QFileDialog::getExistingDirectory(parent, Q(title), Q(initial)).toStdString();
    }

    bool ChooseColor(QWidget* parent, DWORD& color) override {
        if (NobodyCanAnswer()) return false;
        ModalFocusReturn focus(parent);
        // Reads the colour as 0x00BBGGRR: red in the low byte, then green, then blue. For example,
        // 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
        QColor initial(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
        QColor chosen = QColorDialog::getColor(initial, parent);
        if (!chosen.isValid()) return false;
        // Packs the chosen colour back in the same byte order. A cancelled dialog gives an invalid
        // colour and leaves the value unchanged.
        color = static_cast<DWORD>(chosen.red()) | (static_cast<DWORD>(chosen.green()) << 8) |
                (static_cast<DWORD>(chosen.blue()) << 16);
        return true;
    }

    bool ChooseFont(QWidget* parent, FontChoice& font) override {
        if (NobodyCanAnswer()) return false;
        ModalFocusReturn focus(parent);
        // The weight is only Bold or Normal, so any finer weight held elsewhere is not passed to
        // the dialog.
        QFont initial(Q(font.face), font.pointSize, font.bold ? QFont::Bold : QFont::Normal, font.italic);
        bool ok = false;
        QFont chosen = QFontDialog::getFont(&ok, initial, parent);
        if (!ok) return false;
        font = {chosen.family().toStdString(), chosen.pointSize(), chosen.bold(), chosen.italic()};
        return true;
    }

    void Help(const std::string& helpFile, UINT command, DWORD context) override {
        // Help pages are HTML files named after their context number beside the help file.
        if (helpFile.empty() || command == HELP_QUIT) return;
        QFileInfo file(Q(helpFile));
        // With HELP_CONTEXT, a help file /a/b/app.hlp and context 42 give /a/b/42.htm. Every other
        // command opens the help file itself. A page that does not exist opens nothing.
        QString page = command == HELP_CONTEXT ? file.absolutePath() + "/" + QString::number(context) + ".htm"
                                               : file.absoluteFilePath();
        if (QFileInfo::exists(page)) QDesktopServices::openUrl(QUrl::fromLocalFile(page));
    }

    bool StartProcess(const std::string& program, const std::vector<std::string>& arguments) override {
        QStringList args;
        for (const std::string& argument : arguments) args << Q(argument);
        // The process runs detached, so it outlives this program. The result only tells whether it
        // started.
        return QProcess::startDetached(Q(program), args);
    }

    UINT TrackPopupMenu(QMenu& menu, const QPoint& at) override {
        if (NobodyCanAnswer()) return 0;
        QAction* chosen = menu.exec(at);
        // Returns the command id stored in the chosen action's data, or 0 when the menu was
        // dismissed.
        return chosen ? chosen->data().toUInt() : 0;
    }

    void ModalDialogShown(QDialog& dialog, UINT) override {
        if (!NobodyCanAnswer()) return;
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) ReportUnattended("a message box", box->text().toStdString());
        else ReportUnattended("a dialog", dialog.windowTitle().toStdString());
        // Ends the dialog with IDABORT. A message box ended this way has no clicked button, so
        // MessageBox answers with EscapeAnswer.
        dialog.done(IDABORT);
    }
};

// The installed override; null means People() uses the Qt service.
PeopleService* g_service = nullptr;

}  // namespace

PeopleService& PersonService() {
    // A function-local static, created on first use and shared by every caller.
    static QtPeopleService service;
    return service;
}

// An override installed with SetPeopleService takes precedence over the Qt service.
PeopleService& People() { return g_service ? *g_service : PersonService(); }

// Returns the previous override so a caller can restore it later. Passing null returns to the Qt
// service.
PeopleService* SetPeopleService(PeopleService* service) {
    PeopleService* previous = g_service;
    g_service = service;
    return previous;
}

}  // namespace leaf::ui

int AfxMessageBox(const char* text, UINT type, UINT helpId) {
    // The application's DoMessageBox gets the first chance. Without an application, the box has no
    // owner and no caption, and a null text shows as empty.
    if (CWinApp* app = AfxGetApp()) return app->DoMessageBox(text, type, helpId);
    return leaf::ui::People().MessageBox(nullptr, text ? text : "", "", type);
}

int AfxMessageBox(UINT stringId, UINT type, UINT helpId) {
    // A help id of -1 means the string id itself serves as the help id.
    return AfxMessageBox(leaf::ui::LoadResString(stringId).c_str(), type, helpId == static_cast<UINT>(-1) ? stringId : helpId);
}
