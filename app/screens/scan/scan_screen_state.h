#pragma once

#include "photo_scanner.h"

#include "services/photo/photo_assistance_service.h"
#include "utils/engine_services.h"
#include "widgets/snack_bar_queue.h"

#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QString>
#include <qqmlregistration.h>

#include <memory>

struct ScanScreenDeps {
    // None in a build without photo features: typing still works.
    QPointer<PhotoAssistanceService> photoAssistance;
};

// What the label and fridge scan screens share: the scanner made from the
// app's photo features, the disclosure asked before the first photo, the
// sign-in with its snack bar, and the app's lifecycle forwarded to the reads.
class ScanScreenState : public QObject, public ResolvedFromEngine<ScanScreenState, ScanScreenDeps> {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(SnackBarQueue *snackBars READ snackBars WRITE setSnackBars NOTIFY snackBarsChanged)
    Q_PROPERTY(bool disclosureOpen READ disclosureOpen NOTIFY disclosureChanged)
    Q_PROPERTY(QString disclosureText READ disclosureText NOTIFY disclosureChanged)
public:
    explicit ScanScreenState(QObject *parent = nullptr);
    ~ScanScreenState() override;

    static ScanScreenDeps resolveDeps(ServiceLocator &services);
    // The scanner is made in start(), once the page's own properties are set.
    void takeDeps() {}

    SnackBarQueue *snackBars() const { return m_snackBars; }
    void setSnackBars(SnackBarQueue *snackBars);
    bool disclosureOpen() const { return m_disclosureOpen; }
    QString disclosureText() const { return m_disclosureText; }

    PhotoScanner *scanner() const { return m_scanner.get(); }

    // Makes the scanner; the view calls it when complete.
    Q_INVOKABLE void start();
    // "Continue" (true) or "Cancel" and dismissal (false) of the disclosure.
    Q_INVOKABLE void answerDisclosure(bool accepted);
    Q_INVOKABLE void signIn();
    // The back action: stop any read; the page closes itself.
    Q_INVOKABLE void back();

signals:
    void snackBarsChanged();
    void disclosureChanged();

protected:
    virtual void _initState() = 0;
    virtual void _rebuild() = 0;
    QCoro::Task<> _takePhoto(bool fridge);

private:
    QCoro::Task<bool> _askDisclosure(QString text);
    QCoro::Task<> _signIn();

    QPointer<SnackBarQueue> m_snackBars;
    std::unique_ptr<PhotoScanner> m_scanner;
    QMetaObject::Connection m_lifecycleConnection;
    QString m_disclosureText;
    // The answer the scanner waits for while the disclosure shows.
    std::shared_ptr<QPromise<bool>> m_disclosureAnswer;
    bool m_disclosureOpen = false;
};
