#pragma once

#include <QImage>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickView>
#include <QStringList>
#include <QUrl>

#include <memory>

// Loads a view offscreen with the app's QML module, collects every QML
// warning, finds items by objectName and grabs the window as an image.
class QmlHarness {
public:
    explicit QmlHarness(QSize size = QSize(800, 600));
    ~QmlHarness();

    QQuickView &view() { return *m_view; }
    QQmlEngine *engine() const;

    // Loads a file of the app's module ("Main.qml", "screens/Foo.qml") and
    // waits for the first frame. False on a load error.
    bool loadModuleFile(const QString &relativePath);
    bool load(const QUrl &url);
    // Loads QML text (imports included) as the root item.
    bool loadInline(const QByteArray &qml);

    QQuickItem *root() const;
    template<typename T = QObject>
    T *find(const QString &objectName) const
    {
        QQuickItem *r = root();
        if (!r)
            return nullptr;
        if (r->objectName() == objectName)
            return qobject_cast<T *>(r);
        return r->findChild<T *>(objectName);
    }

    QStringList warnings() const { return m_warnings; }
    QImage grab();
    bool savePng(const QString &path);

private:
    bool waitForFirstFrame();

    std::unique_ptr<QQuickView> m_view;
    QStringList m_warnings;
};
