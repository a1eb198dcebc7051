// The primary screen's geometry at creation, for placing QML windows
// (context property O_vlScreen). UI thread; needs a QGuiApplication.
#pragma once

#include <QObject>

class VlScreen : public QObject {
    Q_OBJECT
    Q_PROPERTY(int priX READ priX WRITE setPriX NOTIFY priXChanged)
    Q_PROPERTY(int priY READ priY WRITE setPriY NOTIFY priYChanged)
    Q_PROPERTY(int priW READ priW WRITE setPriW NOTIFY priWChanged)
    Q_PROPERTY(int priH READ priH WRITE setPriH NOTIFY priHChanged)

public:
    static VlScreen* createInstance();
    static VlScreen* getInstance();
    static void destroyInstance();

    int priX() const { return m_priX; }
    int priY() const { return m_priY; }
    int priW() const { return m_priW; }
    int priH() const { return m_priH; }
    // Every setter announces each call, also without a change.
    void setPriX(int val);
    void setPriY(int val);
    void setPriW(int val);
    void setPriH(int val);

signals:
    void priXChanged(int val);
    void priYChanged(int val);
    void priWChanged(int val);
    void priHChanged(int val);

private:
    explicit VlScreen(QObject* parent = nullptr);
    int m_priX = 0;
    int m_priY = 0;
    int m_priW = 0;
    int m_priH = 0;
};
