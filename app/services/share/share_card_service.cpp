/*
 * Shares a score or a fact as a PNG card with accompanying text. Both public share calls build a
 * card and a text and pass them to one coroutine, which paints, encodes, writes the file and hands
 * its path to the platform's share channel. If the picture cannot be made or shared, the text goes
 * out alone. Written files are removed after a delay, and a write counter kept per path stops an
 * old removal from deleting a newer card.
 */
#include "services/share/share_card_service.h"

#include "config/build_config.h"
#include "channel_names.h"
#include "message_channel.h"
#include "services/share/share_files.h"
#include "services/storage/asset_store.h"
#include "utils/log.h"
#include "services/share/share_card_painter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <QVariantMap>

ShareCardService::ShareCardService(
    std::shared_ptr<ChannelRegistry> channels, std::shared_ptr<AssetStore> assets, Options options, QObject *parent)
    : QObject(parent), m_channels(std::move(channels)), m_assets(std::move(assets)), m_options(std::move(options))
{
}

void ShareCardService::_log(const QString &message)
{
    qCDebug(lcShare).noquote() << QStringLiteral("ShareCard: ") + message;
}

QString ShareCardService::buildScoreTextShare(
    int score, int streak, const QString &title, int total, const std::optional<QList<bool>> &perQuestionCorrect)
{
    QStringList lines;
    lines << QStringLiteral("Tamsel");
    lines << QString::number(score) + QLatin1Char('/') + QString::number(total) + QStringLiteral(" (")
            + QString::number(ShareCards::percentOf(score, total)) + QStringLiteral("%)");
    // The row of marks appears only when per-question results are given; shareScoreCard passes
    // none.
    if (perQuestionCorrect && !perQuestionCorrect->isEmpty()) {
        QString marks;
        for (bool correct : *perQuestionCorrect)
            marks += correct ? QStringLiteral("✅") : QStringLiteral("❌");
        lines << marks;
    }
    lines << QStringLiteral("Title: ") + title;
    if (streak > 0)
        lines << QStringLiteral("🔥 ") + QString::number(streak) + QStringLiteral("-day streak");
    lines << QString();
    lines << QStringLiteral("Play free: ") + QString::fromUtf8(BuildConfig::productPage)
            + QStringLiteral("?utm_source=share&utm_medium=social");
    return lines.join(QLatin1Char('\n'));
}

QString ShareCardService::factText(const Question &question)
{
    return question.question + QStringLiteral("\n\n") + question.explanation() + QStringLiteral("\n\nFrom Tamsel!");
}

QString ShareCardService::filePathFor(const QString &fileName) const
{
    const QString base = m_options.temporaryFolder.isEmpty() ? QDir::tempPath() : m_options.temporaryFolder;
    return ShareFiles::privateFolder(base) + QLatin1Char('/') + fileName + QStringLiteral(".png");
}

QCoro::Task<> ShareCardService::shareScoreCard(int score, int streak, QString title, int total)
{
    // The fields follow the order of ScoreShareCard, which differs from this method's parameters:
    // total comes second and streak last.
    const ScoreShareCard card{score, total, title, streak};
    QCoro::Task<> sharing = _renderAndShare([card](const QByteArray &brand) { return ShareCards::paint(card, brand); },
        buildScoreTextShare(score, streak, title, total), QStringLiteral("tamsel_score"));
    co_await std::move(sharing);
}

QCoro::Task<> ShareCardService::shareFactCard(QuestionPtr question)
{
    if (!question)
        co_return;
    const FactShareCard card{question->question, question->explanation(), question->dataSource, question->category};
    QCoro::Task<> sharing = _renderAndShare([card](const QByteArray &brand) { return ShareCards::paint(card, brand); },
        factText(*question), QStringLiteral("tamsel_fact"));
    co_await std::move(sharing);
}

QCoro::Task<> ShareCardService::_renderAndShare(
    std::function<QImage(const QByteArray &)> paintCard, QString text, QString fileName)
{
    // The service may be destroyed while the share call is pending. This pointer reveals that
    // afterwards, and the local copy of the registry pointer keeps the registry alive meanwhile.
    QPointer<ShareCardService> self(this);
    std::shared_ptr<ChannelRegistry> channels = m_channels;
    QString path;
    bool failed = false;
    bool written = false;
    quint64 myWrite = 0;
    try {
        QByteArray brand;
        // Has its own handler because a missing mark is no reason to give up the card: brand stays
        // empty and the painter leaves its place blank.
        try {
            if (m_assets)
                brand = m_assets->load(QStringLiteral("assets/branding/tamsel.svg"));
        } catch (const std::exception &error) {
            _log(QStringLiteral("brand mark precache failed: ") + QString::fromUtf8(error.what()));
        }
        const QImage image = paintCard(brand);
        _log(QStringLiteral("boundary found, capturing image..."));
        QByteArray png;
        {
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            // A failed save may leave partial bytes, so they are cleared and the single isEmpty
            // check below covers both failures.
            if (image.isNull() || !image.save(&buffer, "PNG"))
                png.clear();
        }
        if (png.isEmpty()) {
            _log(QStringLiteral("byteData is null"));
            // Nothing has been written yet, so this path has no file to schedule for deletion.
            QCoro::Task<> fallback = _shareTextAlone(text);
            co_await std::move(fallback);
            co_return;
        }
        _log(QStringLiteral("PNG size = ") + QString::number(png.size()) + QStringLiteral(" bytes"));
        // The name is fixed for each kind of card, so a later share overwrites the earlier file at
        // the same path.
        path = filePathFor(fileName);
        ShareFiles::write(path, png);
        // Numbered only after the write has succeeded. The map holds the latest number for each
        // path, which _scheduleDeletion compares with its own.
        myWrite = ++m_writeCount;
        m_writes.insert(path, myWrite);
        written = true;
        _log(QStringLiteral("wrote to ") + path);
        QVariantMap arguments{{QStringLiteral("paths"), QStringList{path}}, {QStringLiteral("text"), text}};
        MessageChannel channel(channels, QString::fromLatin1(Channels::share));
        QCoro::Task<QVariant> sharing = channel.invoke(QStringLiteral("shareFiles"), arguments);
        co_await std::move(sharing);
    } catch (const std::exception &error) {
        _log(QStringLiteral("error — ") + QString::fromUtf8(error.what()));
        // C++ does not allow co_await inside a catch handler, so the failure is only noted here
        // and the fallback runs after the block.
        failed = true;
    }
    if (!self)
        co_return;
    // Also runs when sharing failed after the write, so the file does not stay behind. The delay
    // counts from the end of the share call, not from the write.
    if (written)
        _scheduleDeletion(path, myWrite);
    if (failed) {
        QCoro::Task<> fallback = _shareTextAlone(text);
        co_await std::move(fallback);
    }
}

QCoro::Task<> ShareCardService::_shareTextAlone(QString text)
{
    // This is the last resort: an error is logged and not passed on to the caller.
    try {
        MessageChannel channel(m_channels, QString::fromLatin1(Channels::share));
        QVariantMap arguments{{QStringLiteral("text"), text}};
        QCoro::Task<QVariant> sharing = channel.invoke(QStringLiteral("shareText"), arguments);
        co_await std::move(sharing);
    } catch (const std::exception &error) {
        _log(QStringLiteral("plain-text fallback failed too — ") + QString::fromUtf8(error.what()));
    }
}

void ShareCardService::_scheduleDeletion(const QString &path, quint64 write)
{
    QPointer<ShareCardService> self(this);
    std::function<void()> remove = [self, path, write] {
        // If share 1 wrote the path and share 2 has since overwritten it, the map holds 2, so the
        // first removal does nothing and the second one deletes the file.
        if (!self || self->m_writes.value(path) != write)
            return;
        self->m_writes.remove(path);
        QFile::remove(path); // already gone is fine
    };
    // A supplied runLater replaces the timer and may outlive the service, which the check of self
    // covers. The timer itself is bound to this object and does not fire after its destruction.
    if (m_options.runLater)
        m_options.runLater(m_options.deleteAfter, std::move(remove));
    else
        QTimer::singleShot(m_options.deleteAfter, this, std::move(remove));
}
