#include "support/accessibility_tree.h"

#include "support/test_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <cstdio>
#include <optional>

namespace {

QString script()
{
    return qEnvironmentVariable("TAMSEL_SOURCE_DIR") + QStringLiteral("/tests/support/accessibility_tree.py");
}

const QString kAppName = QStringLiteral("tamsel");

} // namespace

// The reader, started once and kept for every request of the test (Python
// with its GObject bindings takes longer to start than most readings take).
class AccessibilityReader {
public:
    ~AccessibilityReader() { end(); }

    // The reader's output, or nothing when it failed (a bounded wait: a
    // reader that hangs is ended and the next request starts another).
    std::optional<QString> run(const QStringList &arguments)
    {
        if (m_process.state() != QProcess::Running && !start())
            return std::nullopt;
        m_process.write(QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n');
        QElapsedTimer waited;
        waited.start();
        const auto arrived = [&](const std::function<bool()> &ready) {
            while (!ready()) {
                const qint64 left = kLimitMs - waited.elapsed();
                if (left <= 0 || !m_process.waitForReadyRead(int(left)))
                    return false;
            }
            return true;
        };
        if (!arrived([&] { return m_process.canReadLine(); })) {
            end();
            return std::nullopt;
        }
        const QList<QByteArray> header = m_process.readLine().trimmed().split(' ');
        bool statusOk = false;
        bool lengthOk = false;
        const int status = header.value(0).toInt(&statusOk);
        const qint64 length = header.value(1).toLongLong(&lengthOk);
        if (header.size() != 2 || !statusOk || !lengthOk || !arrived([&] { return m_process.bytesAvailable() >= length; })) {
            end();
            return std::nullopt;
        }
        const QByteArray payload = m_process.read(length);
        m_lastStatus = status;
        if (status != 0)
            return std::nullopt;
        return QString::fromUtf8(payload);
    }

    // The reader's status for the last request it answered.
    int lastStatus() const { return m_lastStatus; }
    void clearStatus() { m_lastStatus = 0; }
    // The action was sent and never answered: it may have been done.
    static constexpr int kActionUnanswered = 4;

private:
    // Above the reader's own bound for an action (60 s) and the walk that finds
    // its object: a press still under way is never taken for lost.
    static constexpr qint64 kLimitMs = 90000;

    bool start()
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral("/usr/bin/python3"), {script(), QStringLiteral("--serve")});
        return m_process.waitForStarted(10000);
    }
    void end()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    QProcess m_process;
    int m_lastStatus = 0;
};

std::optional<QString> AccessibleTamsel::read(const QStringList &arguments) const
{
    return m_reader->run(arguments);
}

// An action on an object the reader may meet mid-change: the object not yet
// on the bus, the tree rebuilt while it was walked, or a call of the walk
// unanswered within the reader's 30 s. Tried again until done, for longer
// than one unanswered call takes; an action sent is never sent again.
bool AccessibleTamsel::actOnce(const QStringList &arguments) const
{
    bool done = false;
    pollUntil([&] {
        m_reader->clearStatus();
        done = read(arguments).has_value();
        return done || m_reader->lastStatus() == AccessibilityReader::kActionUnanswered;
    }, 75000, 50);
    if (!done && m_reader->lastStatus() == AccessibilityReader::kActionUnanswered)
        printStacks(arguments);
    return done;
}

// Where the program's threads stand when an action went unanswered: the
// answer comes once the action has run, so the main thread shows what holds
// it. Needs gdb; without it, only the failure is reported.
void AccessibleTamsel::printStacks(const QStringList &arguments) const
{
    const QString gdb = QStandardPaths::findExecutable(QStringLiteral("gdb"));
    const qint64 pid = m_process.processId();
    if (gdb.isEmpty() || pid <= 0)
        return;
    QProcess stacks;
    stacks.setProcessChannelMode(QProcess::MergedChannels);
    stacks.start(gdb, {QStringLiteral("-batch"), QStringLiteral("-p"), QString::number(pid), QStringLiteral("-ex"),
                       QStringLiteral("thread apply all bt 40")});
    stacks.waitForFinished(60000);
    std::fprintf(stderr, "The action %s went unanswered; the program's threads:\n%s\n",
                 qPrintable(arguments.join(QLatin1Char(' '))), stacks.readAll().constData());
}

AccessibleTamsel::AccessibleTamsel() : m_reader(std::make_unique<AccessibilityReader>()) {}

AccessibleTamsel::~AccessibleTamsel()
{
    stop();
}

bool AccessibleTamsel::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return true;
    m_process.terminate();
    // A terminated program may end by the signal: ended is what counts.
    if (m_process.waitForFinished(10000)) {
        m_output += m_process.readAll();
        return true;
    }
    m_process.kill();
    m_process.waitForFinished(5000);
    return false;
}

bool AccessibleTamsel::seedPreferences(const QJsonObject &values)
{
    // The program's data folder: XDG_DATA_HOME, organisation, application.
    const QString dir = m_home.filePath(QStringLiteral(".local/share/Tovel/tamsel"));
    if (!QDir().mkpath(dir))
        return false;
    QFile file(dir + QStringLiteral("/preferences.json"));
    return file.open(QIODevice::WriteOnly) && file.write(QJsonDocument(values).toJson()) > 0;
}

bool AccessibleTamsel::start(const QStringList &arguments)
{
    if (!m_home.isValid())
        return false;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral(".local/share")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral(".config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.filePath(QStringLiteral(".cache")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The shipped program draws as it ships; the test builds draw with Qt
    // Quick's software renderer, which puts the same objects on the bus as
    // OpenGL on Xvfb's emulated GPU does and starts in half the time.
    if (m_program == QLatin1String("tamsel"))
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
    else
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
    // No desktop here tells Qt that a screen reader runs; this does.
    env.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    m_process.setProcessEnvironment(env);
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(qEnvironmentVariable("TAMSEL_BUILD_DIR") + QLatin1Char('/') + m_program, arguments);
    return m_process.waitForStarted(10000);
}

QString AccessibleTamsel::tree() const
{
    return read({kAppName}).value_or(QString());
}

QString AccessibleTamsel::treeWhen(const std::function<bool(const QString &)> &done, int timeoutMs) const
{
    QString last;
    pollUntil(
        [&] {
            if (m_process.state() != QProcess::Running)
                return true;
            last = tree();
            if (!last.isEmpty() && (m_readings.isEmpty() || m_readings.constLast() != last))
                m_readings.append(last);
            return done(last);
        },
        timeoutMs, 50);
    return last;
}

QString AccessibleTamsel::treeWithAll(const QList<TreePiece> &pieces, int timeoutMs) const
{
    return treeWhen([&](const QString &tree) { return missingPieces(tree, pieces).isEmpty(); }, timeoutMs);
}

TreePiece TreePiece::line(const QString &line)
{
    return {line, [line](const QString &tree) {
                for (const QString &l : tree.split(QLatin1Char('\n'))) {
                    if (l.trimmed() == line)
                        return true;
                }
                return false;
            }};
}

TreePiece TreePiece::showing(const QString &start)
{
    return {start + QStringLiteral(" (showing)"), [start](const QString &tree) {
                for (const QString &l : tree.split(QLatin1Char('\n'))) {
                    const QString line = l.trimmed();
                    if (line.startsWith(start) && !line.contains(QStringLiteral("hidden")))
                        return true;
                }
                return false;
            }};
}

TreePiece TreePiece::starting(const QString &start)
{
    return {start, [start](const QString &tree) {
                for (const QString &l : tree.split(QLatin1Char('\n'))) {
                    if (l.trimmed().startsWith(start))
                        return true;
                }
                return false;
            }};
}

TreePiece TreePiece::text(const QString &text)
{
    return {text, [text](const QString &tree) { return tree.contains(text); }};
}

TreePiece TreePiece::no(const TreePiece &piece)
{
    return {QStringLiteral("no ") + piece.name, [holds = piece.holds](const QString &tree) { return !holds(tree); }};
}

QStringList missingPieces(const QString &tree, const QList<TreePiece> &pieces)
{
    QStringList missing;
    for (const TreePiece &piece : pieces) {
        if (!piece.holds(tree))
            missing << piece.name;
    }
    return missing;
}

bool AccessibleTamsel::tell(const QByteArray &line)
{
    if (m_process.state() != QProcess::Running || m_process.write(line + '\n') < 0)
        return false;
    return m_process.waitForBytesWritten(5000);
}

bool AccessibleTamsel::press(const QString &role, const QString &name) const
{
    return actOnce({kAppName, role, name});
}

bool AccessibleTamsel::act(const QString &role, const QString &name, const QString &action) const
{
    return actOnce({kAppName, role, name, action});
}

QStringList AccessibleTamsel::actions(const QString &role, const QString &name) const
{
    return read({kAppName, role, name, QStringLiteral("?")})
        .value_or(QString())
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString AccessibleTamsel::description(const QString &role, const QString &name) const
{
    return read({kAppName, role, name, QStringLiteral("?description")}).value_or(QString()).trimmed();
}

QList<double> AccessibleTamsel::value(const QString &role, const QString &name) const
{
    QList<double> numbers;
    const QStringList words = read({kAppName, role, name, QStringLiteral("?value")})
                                  .value_or(QString())
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        bool ok = false;
        const double number = word.toDouble(&ok);
        if (!ok)
            return {};
        numbers << number;
    }
    return numbers.size() == 3 ? numbers : QList<double>();
}

bool AccessibleTamsel::setValue(const QString &role, const QString &name, double value) const
{
    return actOnce({kAppName, role, name, QLatin1Char('=') + QString::number(value, 'g', 17)});
}

QByteArray AccessibleTamsel::output()
{
    m_output += m_process.readAll();
    return m_output;
}
