// The toolkit's floor for start-up and memory: a bare window of the program's
// size with nothing in it.

#include <QApplication>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setFixedSize(804, 524);
    window.show();
    return app.exec();
}
