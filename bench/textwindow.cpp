// The toolkit's floor for a window that shows text: the bare window of the
// program's size with one of the program's captions in it, "RED" where the
// program has it. Any Qt program that draws a line of text pays what this one
// pays over the bare window: fontconfig's configuration, the font database,
// FreeType and HarfBuzz, and the pages of their libraries.

#include "label.h"

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(804, 524);
    auto *caption = new Label(QStringLiteral("RED"), Qt::AlignHCenter, &window);
    caption->setGeometry(80, 10, 65, 21);
    window.show();
    return app.exec();
}
