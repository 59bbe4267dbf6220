// Converts the window's XPM icon into the PNG that the desktop's icon theme
// takes, or into the .ico that the Windows program carries (through Qt's ICO
// image plugin), so that all come from the one image. QImage needs no display.

#include <QImage>
#include <QString>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: xpmtopng ICON.xpm ICON.png|ICON.ico\n");
        return 2;
    }
    // The output's format is the one its name ends with.
    const QImage icon(QString::fromLocal8Bit(argv[1]), "XPM");
    if (icon.isNull() || !icon.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "xpmtopng: cannot convert %s to %s\n", argv[1], argv[2]);
        return 1;
    }
    return 0;
}
