#pragma once

#include "models/quiz/question.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AssetStore;
class ChannelRegistry;
struct ScoreShareCard;
struct FactShareCard;

// Shares a score or a fact as a 1080 by 1350 picture with a short text
// through the share channel. When the picture cannot be made or shared the
// text goes alone, so a share never fails in front of the player.
class ShareCardService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the app")
public:
    struct Options {
        // The temporary folder the private share folder goes into; empty: the system's.
        QString temporaryFolder;
        std::chrono::milliseconds deleteAfter = std::chrono::seconds(300);
        // Runs `work` after `delay`; none: a timer of this service.
        std::function<void(std::chrono::milliseconds delay, std::function<void()> work)> runLater;
    };

    ShareCardService(std::shared_ptr<ChannelRegistry> channels, std::shared_ptr<AssetStore> assets,
        Options options, QObject *parent = nullptr);
    ShareCardService(std::shared_ptr<ChannelRegistry> channels, std::shared_ptr<AssetStore> assets)
        : ShareCardService(std::move(channels), std::move(assets), Options{})
    {
    }

    static QString buildScoreTextShare(int score, int streak, const QString &title, int total,
        const std::optional<QList<bool>> &perQuestionCorrect = std::nullopt);
    static QString factText(const Question &question);

    QCoro::Task<> shareScoreCard(int score, int streak, QString title, int total);
    QCoro::Task<> shareFactCard(QuestionPtr question);

    // Where the pictures are written; the folder is made on first use.
    QString filePathFor(const QString &fileName) const;

private:
    QCoro::Task<> _renderAndShare(std::function<QImage(const QByteArray &)> paintCard, QString text, QString fileName);
    QCoro::Task<> _shareTextAlone(QString text);
    // Removes `path` later unless a newer share has written it since `write`.
    void _scheduleDeletion(const QString &path, quint64 write);
    static void _log(const QString &message);

    std::shared_ptr<ChannelRegistry> m_channels;
    std::shared_ptr<AssetStore> m_assets;
    Options m_options;
    // The latest write of each file; an older share's timer leaves a newer file alone.
    QHash<QString, quint64> m_writes;
    quint64 m_writeCount = 0;
};
