// quorvel: start-up (settings, driver, module) before any window, then the
// main window and the message loop.
#include <QApplication>

#include <cstdio>
#include <filesystem>

#include "quorvel/gui/display_check.h"
#include "quorvel/gui/main_frame.h"
#include "quorvel/gui/qt_message_box.h"
#include "quorvel/gui/session_end.h"
#include "quorvel/host/host.h"

int main(int argc, char** argv)
{
    if (const std::string reason = quorvel::gui::missingDisplayReason(); !reason.empty()) {
        std::fprintf(stderr, "quorvel: %s\n", reason.c_str());
        return 2;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorvel"));

    quorvel::gui::QtMessageBoxService boxes;
    quorvel::platform::ScopedMessageBoxService useBoxes(&boxes);

    std::error_code ec;
    quorvel::host::Host host(std::filesystem::current_path(ec).string());
    if (const int rc = host.startup(); rc != 0) return rc;

    quorvel::gui::CMainFrame frame(host);
    if (!frame.Create()) return 1;
    const quorvel::gui::SessionEnd sessionEnd(frame);
    frame.show();
    return app.exec();
}
