// The app is built in floors: utils, models and services at the bottom; the
// links (what screens and widgets are handed) on them; providers, theme,
// widgets and screens above, screens over widgets; the composition root on
// top. An include may only run down, and engine/ and host/ never reach into
// app/. This reads the sources and names every include that breaks that.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Rule {
    QString from; // folder of the including file, from the tree's root
    QStringList forbidden; // folders it must not include from
};

const QStringList kLowerFloors = {"app/utils", "app/models", "app/services"};
const QStringList kUpperFloors = {"app/providers", "app/theme", "app/widgets", "app/screens", "app/composition"};

QList<Rule> rules()
{
    QList<Rule> all;
    for (const QString &lower : kLowerFloors)
        all.append(Rule{lower, kUpperFloors + QStringList{"app/links"}});
    all.append(Rule{"app/links", kUpperFloors});
    all.append(Rule{"app/widgets", {"app/screens"}});
    // Only the entry point sits above the root.
    for (const char *upper : {"app/providers", "app/theme", "app/widgets", "app/screens"})
        all.append(Rule{upper, {"app/composition"}});
    all.append(Rule{"engine", {"app"}});
    all.append(Rule{"host", {"app"}});
    return all;
}

bool isUnder(const QString &path, const QString &folder)
{
    return path == folder || path.startsWith(folder + '/');
}

// Every file of the tree with this name, as paths from the root.
QStringList filesNamed(const QDir &root, const QString &name)
{
    QStringList found;
    for (const char *top : {"app", "engine", "host", "plugins"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(top)), {name}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            found.append(root.relativeFilePath(it.next()));
    }
    return found;
}

// Where `#include "name"` in `file` may lead: beside the file, then from
// app/, engine/ or host/ (the public include folders); a bare name may also
// come from any folder that adds itself to the include path, so every file
// of that name counts.
QStringList targetsOf(const QDir &root, const QString &file, const QString &name)
{
    const QString folder = QFileInfo(file).path();
    for (const QString &base : {folder, QStringLiteral("app"), QStringLiteral("engine"), QStringLiteral("host")}) {
        const QString candidate = QDir::cleanPath(base + '/' + name);
        if (QFileInfo::exists(root.filePath(candidate)))
            return {candidate};
    }
    if (!name.contains('/'))
        return filesNamed(root, name);
    return {};
}

// "file: include -> target" for each include that runs up a floor.
QStringList violations(const QString &rootPath)
{
    const QDir root(rootPath);
    static const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s*"([^"]+)")re"),
                                            QRegularExpression::MultilineOption);
    QStringList found;
    for (const Rule &rule : rules()) {
        if (!root.exists(rule.from))
            continue;
        QDirIterator it(root.filePath(rule.from), {"*.h", "*.cpp"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = root.relativeFilePath(it.next());
            QFile source(root.filePath(file));
            if (!source.open(QIODevice::ReadOnly))
                continue;
            const QString text = QString::fromUtf8(source.readAll());
            for (auto match = include.globalMatch(text); match.hasNext();) {
                const QString name = match.next().captured(1);
                for (const QString &target : targetsOf(root, file, name)) {
                    for (const QString &folder : rule.forbidden) {
                        if (isUnder(target, folder))
                            found.append(file + ": " + name + " -> " + target);
                    }
                }
            }
        }
    }
    found.sort();
    return found;
}

void write(const QDir &root, const QString &path, const QByteArray &text)
{
    root.mkpath(QFileInfo(path).path());
    QFile file(root.filePath(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

TEST(IncludeFloors, TheSourcesIncludeOnlyDownward)
{
    const QString source = qEnvironmentVariable("TAMSEL_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    ASSERT_TRUE(QDir(source).exists("app/services"));
    EXPECT_EQ(violations(source), QStringList()) << violations(source).join('\n').toStdString();
}

// A small tree with one include of each kind shows what is caught.
TEST(IncludeFloors, UpwardIncludesAreNamedWhateverTheirSpelling)
{
    QTemporaryDir dir;
    const QDir root(dir.path());
    write(root, "app/utils/clock.h", "");
    write(root, "app/services/share/card.h", "");
    write(root, "app/widgets/painter.h", "");
    write(root, "app/composition/root.h", "");
    write(root, "app/theme/theme.h", "#include \"composition/root.h\"\n#include \"services/share/card.h\"\n");
    write(root, "app/screens/screen.cpp", "#include \"widgets/painter.h\"\n#include \"theme/theme.h\"\n");
    write(root, "app/screens/page_link.h", "");
    write(root, "app/links/link.h", "#include \"services/share/card.h\"\n#include \"screens/screen.cpp\"\n");
    write(root, "app/widgets/card.cpp", "#include \"screens/page_link.h\"\n#include \"links/link.h\"\n");
    write(root, "app/services/share/service.cpp",
          "#include \"share/card.h\"\n#include \"card.h\"\n#include \"utils/clock.h\"\n"
          "  #  include \"widgets/painter.h\"\n#include \"painter.h\"\n#include <QObject>\n");
    write(root, "app/models/model.h", "// #include is mentioned here only\n#include \"composition/root.h\"\n");
    write(root, "app/services/share/linked.cpp", "#include \"links/link.h\"\n");
    write(root, "engine/engine.cpp", "#include \"engine.h\"\n#include \"services/share/card.h\"\n");
    write(root, "engine/engine.h", "");
    write(root, "host/main.cpp", "#include \"engine.h\"\n#include \"clock.h\"\n");

    EXPECT_EQ(violations(dir.path()), (QStringList{
                                          "app/links/link.h: screens/screen.cpp -> app/screens/screen.cpp",
                                          "app/models/model.h: composition/root.h -> app/composition/root.h",
                                          "app/services/share/linked.cpp: links/link.h -> app/links/link.h",
                                          "app/services/share/service.cpp: painter.h -> app/widgets/painter.h",
                                          "app/services/share/service.cpp: widgets/painter.h -> app/widgets/painter.h",
                                          "app/theme/theme.h: composition/root.h -> app/composition/root.h",
                                          "app/widgets/card.cpp: screens/page_link.h -> app/screens/page_link.h",
                                          "engine/engine.cpp: services/share/card.h -> app/services/share/card.h",
                                          "host/main.cpp: clock.h -> app/utils/clock.h",
                                      }));
}

} // namespace
