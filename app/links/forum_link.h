#pragma once

// What the forum screens are given: the app's forum controller, the
// agreement to the community guidelines, the clock for post ages and the
// way out to the system browser for a post's links.

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class DailyForumSections;
class ForumController;
class PreferencesStore;
class UserFeedbackLauncher;

class ForumLink : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
    Q_PROPERTY(bool available READ available CONSTANT)
    Q_PROPERTY(bool signInOffered READ signInOffered CONSTANT)
public:
    struct Parts {
        std::shared_ptr<ForumController> controller;
        std::shared_ptr<PreferencesStore> preferences;
        std::shared_ptr<UserFeedbackLauncher> launcher;
        // Required: post ages are told against it.
        std::shared_ptr<Clock> clock;
        // The day's forum sections that name categories; none: categories
        // are named from their own pages.
        std::function<QCoro::Task<std::optional<DailyForumSections>>()> fetchSections;
    };
    static constexpr const char *kGuidelinesKey = "forum_guidelines_accepted_version";

    explicit ForumLink(Parts parts, QObject *parent = nullptr);
    ~ForumLink() override;

    // None when the build reaches no forum service: the screens show the
    // forum as not open.
    ForumController *controller() const;
    bool available() const { return controller() != nullptr; }
    bool signInOffered() const;
    QDateTime now() const;
    // The day's forum sections; none when there is no source or no answer.
    QCoro::Task<std::optional<DailyForumSections>> fetchSections() const;

    // Whether the agreement is stored; a store that cannot be read says no.
    bool guidelinesAccepted() const;
    // Throws when the store could not be written.
    void acceptGuidelines();

    // Opens a post's https link in the system browser; linkNotOpened when
    // it could not.
    Q_INVOKABLE void openLink(const QString &address);
    // Opens the terms of service; a failure shows nothing.
    Q_INVOKABLE void openTerms();
    Q_INVOKABLE QString supportEmail() const;

signals:
    void linkNotOpened();

private:
    QCoro::Task<bool> launch(QString address);

    Parts m_parts;
};
