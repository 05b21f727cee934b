#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <qqmlregistration.h>

#include <optional>

class ReferralsLink;

// Passing an invitation code on: to the clipboard, or through the system's
// share sheet with the invitation's text. Neither is ever locked.
class ReferralSharing : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the referrals page")
public:
    ReferralSharing(ReferralsLink *link, QObject *parent = nullptr);

    Q_INVOKABLE void copy(const QString &code);
    // `anchor`: the share button's box in window coordinates; empty: none.
    Q_INVOKABLE void share(const QString &code, const QRectF &anchor);
    // Opens the share sheet; a sheet that cannot open, or a malformed code,
    // says so in the page's notice.
    QCoro::Task<> shareCode(QString code, std::optional<QRectF> anchor);

signals:
    // The page's notice line says `notice`.
    void noticed(const QString &notice);
    // The code is on the clipboard.
    void copied();

private:
    QPointer<ReferralsLink> m_link;
};
