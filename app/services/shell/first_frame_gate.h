#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <qqmlregistration.h>

// Whether the app's window has shown its first frame. Open unless the start
// path holds it: views built by tests or after start-up load at once.
class FirstFrameGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)
public:
    explicit FirstFrameGate(QObject *parent = nullptr) : QObject(parent) {}

    bool shown() const { return m_shown; }
    // Until release(): the first frame is still to come.
    void hold();
    void release();

signals:
    void shownChanged();

private:
    bool m_shown = true;
};

// Says `ready` once, after its gate's first frame: at completion when the
// frame is already shown, else when it is. Without a gate it is ready at
// completion.
class AfterFirstFrame : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(FirstFrameGate *gate READ gate WRITE setGate NOTIFY gateChanged)
    Q_PROPERTY(bool done READ done NOTIFY readyChanged)
public:
    explicit AfterFirstFrame(QObject *parent = nullptr) : QObject(parent) {}

    FirstFrameGate *gate() const { return m_gate; }
    void setGate(FirstFrameGate *gate);
    bool done() const { return m_done; }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void gateChanged();
    void ready();
    void readyChanged();

private:
    void maybeReady();

    QPointer<FirstFrameGate> m_gate;
    bool m_complete = false;
    bool m_done = false;
};
