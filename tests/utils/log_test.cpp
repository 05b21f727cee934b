#include "utils/log.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Puts the process's rules back when a case ends.
struct RulesReset {
    ~RulesReset() { QLoggingCategory::setFilterRules(QString()); }
};

} // namespace

TEST(Log, BackendPrintsInfoButNotDebugByDefault)
{
    EXPECT_STREQ(lcBackend().categoryName(), "tamsel.backend");
    EXPECT_FALSE(lcBackend().isDebugEnabled());
    EXPECT_TRUE(lcBackend().isInfoEnabled());
    EXPECT_TRUE(lcBackend().isWarningEnabled());
    EXPECT_TRUE(lcBackend().isCriticalEnabled());
}

TEST(Log, RulesSwitchBackendDebugOn)
{
    const struct {
        const char *rules;
        bool backendDebug;
    } cases[] = {
        {"tamsel.*.debug=true", true},
        {"tamsel.backend.debug=true", true},
        {"tamsel.quiz.debug=true", false},
        {"tamsel.*.debug=true\ntamsel.backend.debug=false", false},
    };
    const RulesReset reset;
    for (const auto &c : cases) {
        QLoggingCategory::setFilterRules(QString::fromLatin1(c.rules));
        EXPECT_EQ(lcBackend().isDebugEnabled(), c.backendDebug) << c.rules;
        EXPECT_TRUE(lcBackend().isInfoEnabled()) << c.rules;
    }
    QLoggingCategory::setFilterRules(QString());
    EXPECT_FALSE(lcBackend().isDebugEnabled());
}

// The environment is read when the process starts: the check runs in a fresh
// process of this program that inherits the variable.
TEST(LogDeathTest, QtLoggingRulesFromTheEnvironmentSwitchBackendDebugOn)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    qputenv("QT_LOGGING_RULES", "tamsel.*.debug=true");
    EXPECT_EXIT(std::_Exit(lcBackend().isDebugEnabled() ? 0 : 1), testing::ExitedWithCode(0), "");
    qunsetenv("QT_LOGGING_RULES");
}
