// Passing an invitation code on from the referrals page: the clipboard, a
// share sheet that cannot open, and one that gets the invitation's text and
// the button's box.
#include "screens/referrals/referral_sharing.h"

#include "channel_names.h"
#include "config/build_config.h"
#include "links/referrals_link.h"
#include "message_channel.h"
#include "services/referrals/referral_controller.h"
#include "support/task_wait.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Sixteen hexadecimal digits repeated four times, which gives the 64 characters a well-formed code
// needs.
const QString kCode = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
// Shared by both failures below, a missing share sheet and a malformed code, since the page words
// them alike.
const QString kShareFailed = QStringLiteral("Sharing could not open. You can copy the invitation code.");

// The members build on one another in declaration order: the link takes the channel registry and
// the sharing object takes the link's address. Each test gets a fresh set.
class ReferralSharingTest : public ::testing::Test {
public:
    ReferralSharingTest()
    {
        QObject::connect(&sharing, &ReferralSharing::noticed, [this](const QString &text) { notice = text; });
    }

    // A registry of the test's own starts without handlers, so sharing fails until a test sets
    // one.
    std::shared_ptr<ChannelRegistry> shareChannels = std::make_shared<ChannelRegistry>();
    ReferralsLink link{nullptr, shareChannels};
    ReferralSharing sharing{&link};
    QString notice;
};

} // namespace

TEST_F(ReferralSharingTest, CopyingPutsTheCodeOnTheClipboardAndSaysSo)
{
    QSignalSpy copied(&sharing, &ReferralSharing::copied);
    sharing.copy(kCode);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), kCode);
    EXPECT_EQ(notice, QStringLiteral("Invitation code copied. Share it with someone creating a new Tamsel account."));
    EXPECT_EQ(copied.size(), 1);
}

TEST_F(ReferralSharingTest, SharingThatCannotOpenSaysSoAndAnOpenSheetGetsTheTextAndAnchor)
{
    // No share sheet listens.
    waitForTask(sharing.shareCode(kCode, std::nullopt));
    // The task still completes when nothing listens; the failure comes as a notice and not as an
    // exception.
    EXPECT_EQ(notice, kShareFailed);

    // Cleared so that the empty notice checked after the next share proves that it said nothing.
    notice.clear();
    QVariantMap sent;
    shareChannels->setHandler(QString::fromLatin1(Channels::share),
                              [&](QString method, QVariant arguments) -> QCoro::Task<QVariant> {
                                  EXPECT_EQ(method, QStringLiteral("shareText"));
                                  sent = arguments.toMap();
                                  // A sheet that reports "copied" also counts as opened, so no
                                  // failure notice may follow.
                                  co_return QVariantMap{{QStringLiteral("status"), QStringLiteral("copied")}};
                              });
    waitForTask(sharing.shareCode(kCode, QRectF(10, 20, 120, 40)));
    // The browser link: the build's web app address with the page and the code in its fragment.
    EXPECT_EQ(sent.value(QStringLiteral("text")).toString(),
              QStringLiteral("Join me in Tamsel. Browser invitation: ") + QString::fromUtf8(BuildConfig::webAppAddress)
                  + QStringLiteral("#/you/referrals?code=") + kCode
                  + QStringLiteral("\nOr enter this invitation code in You > Referrals after signing in: ") + kCode);
    // The rectangle travels as a map of numbers: QRectF(10, 20, 120, 40) must arrive with x 10 and
    // height 40.
    const QVariantMap origin = sent.value(QStringLiteral("origin")).toMap();
    EXPECT_EQ(origin.value(QStringLiteral("x")).toDouble(), 10);
    EXPECT_EQ(origin.value(QStringLiteral("height")).toDouble(), 40);
    EXPECT_EQ(notice, QString()) << "an open sheet says nothing";

    // A malformed code fails before any sheet.
    sent.clear();
    waitForTask(sharing.shareCode(QStringLiteral("xyz"), std::nullopt));
    // The handler is still set, so an empty map shows that the code was refused before the channel
    // was called.
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(notice, kShareFailed);
}
