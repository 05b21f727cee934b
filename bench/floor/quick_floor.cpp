// A bare Qt Quick window with one rectangle: the floor for the host's
// start-up time and memory. Reports its first frame like the host does.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>

#include <cstdio>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickView view;
    QQmlComponent component(view.engine());
    component.setData("import QtQuick\nRectangle { color: \"#F6F4EE\" }\n", QUrl::fromLocalFile(QStringLiteral("/floor/Main.qml")));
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
