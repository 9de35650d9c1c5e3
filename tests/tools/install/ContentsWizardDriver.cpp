// Loaded into a started leafstudio (LD_PRELOAD) on a virtual display, this drives its
// Table of Contents wizard as a person does: the View menu's Table of Contents workspace,
// the wizard's button, Next on every page (and OK on the warning about changed sources)
// until Finish; then it prints the contents page the workspace shows and ends the program.
// What it did goes to standard error as lines "driver: ...": every message box's text
// included, so a test sees why a run went wrong. It gives up after a minute (exit 4).
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kTocWizardButton = 1013;
constexpr int kTocPathEdit = 1012;
constexpr int kNextButton = 12324;
constexpr int kFinishButton = 12325;
constexpr int kOkButton = 1;
constexpr int kTickMs = 200;
constexpr int kMostTicks = 60000 / kTickMs;

void Say(const QString& line) {
    std::fprintf(stderr, "driver: %s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

int ControlId(const QWidget* widget) {
    const QVariant id = widget->property("leafId");
    return id.isValid() ? id.toInt() : 0;
}

template <typename Widget>
Widget* FindShown(QWidget* root, int id) {
    for (Widget* widget : root->findChildren<Widget*>())
        if (ControlId(widget) == id && widget->isVisible())
            return widget;
    return nullptr;
}

QMainWindow* MainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* main = qobject_cast<QMainWindow*>(widget); main && main->isVisible())
            return main;
    return nullptr;
}

bool Press(QWidget* root, int id, const QString& what) {
    auto* button = FindShown<QAbstractButton>(root, id);
    if (!button || !button->isEnabled())
        return false;
    Say(what + " (" + root->windowTitle() + ")");
    // Clicked from the event loop, so a modal loop the click starts does not run in here.
    QTimer::singleShot(0, button, &QAbstractButton::click);
    return true;
}

class Driver : public QObject {
public:
    Driver() {
        m_timer.setInterval(kTickMs);
        connect(&m_timer, &QTimer::timeout, this, [this] { Tick(); });
        m_timer.start();
    }

private:
    void Tick() {
        if (++m_ticks > kMostTicks) {
            Say("gave up");
            std::_Exit(4);
        }
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            Say("message: " + box->text());
            QAbstractButton* answer = box->defaultButton();
            if (!answer)
                answer = box->buttons().value(0);
            if (answer)
                QTimer::singleShot(0, answer, &QAbstractButton::click);
            return;
        }
        QMainWindow* main = MainWindow();
        if (!main)
            return;
        if (!m_wizardStarted) {
            if (modal)
                return;
            for (QAction* action : main->findChildren<QAction*>())
                if (action->text() == "&Table of Contents" && action->isEnabled()) {
                    action->trigger();
                    break;
                }
            m_wizardStarted = Press(main, kTocWizardButton, "contents wizard");
            return;
        }
        if (modal) {
            Press(modal, kFinishButton, "finish") || Press(modal, kNextButton, "next") || Press(modal, kOkButton, "ok");
            return;
        }
        auto* path = FindShown<QLineEdit>(main, kTocPathEdit);
        Say("contents page: " + (path ? path->text() : QString()));
        std::_Exit(0);
    }

    QTimer m_timer;
    int m_ticks = 0;
    bool m_wizardStarted = false;
};

void StartDriver() { new Driver(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(StartDriver)
