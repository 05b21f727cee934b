#pragma once

// What every forum screen shows the same way: the labels of operations, the
// age of a post, the display form of titles, the approved avatars and the
// text of a failure.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <qqmlregistration.h>

#include <exception>

struct ForumAvatar {
    QString ref;
    QString label;
    QString icon;
};

// The avatars this app can draw, in the order they are offered.
const QList<ForumAvatar> &forumAvatars();
const ForumAvatar *forumAvatar(const QString &ref);

QString forumActionLabel(const QString &operation);
// What follows "Posted " under a post; days compare calendar dates in local time.
QString forumPostedLabel(const QDateTime &now, const QDateTime &instant);
// A discussion title as shown: its readable text, or a fixed text when blank.
QString forumDisplayTitle(const QString &title);
// A failure's own text for forum failures and custody conflicts, a fixed hint otherwise.
QString forumFailureText(const std::exception_ptr &failure);

// A post's readable text and one entry per safe link.
class ForumContentValue {
    Q_GADGET
    QML_VALUE_TYPE(forumContentValue)
    Q_PROPERTY(bool failed MEMBER failed)
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QStringList links MEMBER links)
    Q_PROPERTY(QStringList hosts MEMBER hosts)
public:
    bool failed = false;
    QString text;
    QStringList links;
    QStringList hosts;

    static ForumContentValue of(const QString &html);
    bool operator==(const ForumContentValue &) const = default;
};

// The author byline of a post or discussion.
class ForumAuthorValue {
    Q_GADGET
    QML_VALUE_TYPE(forumAuthorValue)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(QString tagline MEMBER tagline)
    Q_PROPERTY(QString avatarLine MEMBER avatarLine)
    Q_PROPERTY(QString icon MEMBER icon)
    Q_PROPERTY(QString iconLabel MEMBER iconLabel)
public:
    QString name;
    QString tagline;
    QString avatarLine;
    QString icon;
    QString iconLabel;
    bool operator==(const ForumAuthorValue &) const = default;
};

class ForumProfile;
ForumAuthorValue forumAuthorOf(const ForumProfile &profile);

#include <QObject>

// The post content conversion for the views: `ForumText.content(html)`.
class ForumText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE ForumContentValue content(const QString &html) const { return ForumContentValue::of(html); }
};
