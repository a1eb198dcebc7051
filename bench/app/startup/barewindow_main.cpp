// The baseline of the start-up benchmark: a bare Qt Widgets window.
#include <QApplication>
#include <QDebug>
#include <QWidget>

namespace {
class BareWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override {
        if (!m_painted) {
            m_painted = true;
            qDebug() << "bare window painted";
        }
    }

private:
    bool m_painted = false;
};
}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    BareWindow window;
    window.resize(720, 480);
    window.show();
    return QApplication::exec();
}
