// Saves a picture of the X screen: quorvel-grab-screen OUT.png [delay-ms [x y w h]]
// (for looking at the program under Xvfb, where no screenshot tool exists).
#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT.png [delay-ms]\n", argv[0]);
        return 2;
    }
    QApplication app(argc, argv);
    const int delay = argc > 2 ? std::atoi(argv[2]) : 0;
    int rc = 1;
    QTimer::singleShot(delay, [&] {
        QPixmap shot = argc > 6 ? QGuiApplication::primaryScreen()->grabWindow(0, std::atoi(argv[3]), std::atoi(argv[4]),
                                                                         std::atoi(argv[5]), std::atoi(argv[6]))
                                : QGuiApplication::primaryScreen()->grabWindow(0);
        rc = shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return rc;
}
