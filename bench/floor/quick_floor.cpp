// A bare Qt Quick window with one rectangle: the floor for the host's
// start-up time and memory. With --controls, the rectangle also holds a Qt
// Quick Controls label (Basic style, as the app uses): the floor of a window
// that shows any controls at all. Reports its first frame like the host does.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    const bool controls = argc > 1 && std::strcmp(argv[1], "--controls") == 0;
    QGuiApplication app(argc, argv);
    QQuickView view;
    QQmlComponent component(view.engine());
    const QByteArray bare = "import QtQuick\nRectangle { color: \"#F6F4EE\" }\n";
    const QByteArray withLabel = "import QtQuick\nimport QtQuick.Controls.Basic\n"
                                 "Rectangle { color: \"#F6F4EE\"\n Label { x: 24; y: 24; text: \"Tamsel\" } }\n";
    component.setData(controls ? withLabel : bare, QUrl::fromLocalFile(QStringLiteral("/floor/Main.qml")));
    auto *root = qobject_cast<QQuickItem *>(component.create());
    if (!root)
        return 1;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setContent(component.url(), &component, root);
    view.setTitle(QStringLiteral("Floor"));
    view.setGeometry(10, 10, 1280, 720);
    QObject::connect(&view, &QQuickWindow::frameSwapped, &view, [] {
        std::fprintf(stderr, "first frame rendered\n");
        std::fflush(stderr);
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
    view.show();
    return app.exec();
}
