#pragma once

#include <QObject>
#include <QString>

// One source check under a fact or story: its citation, where to look, when
// it was checked and the address its "Open source" button opens.
struct SourceRow {
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key)
    Q_PROPERTY(QString citation MEMBER citation)
    Q_PROPERTY(QString locatorLine MEMBER locatorLine)
    Q_PROPERTY(QString checkedLine MEMBER checkedLine)
    Q_PROPERTY(QString url MEMBER url)
public:
    QString key;
    QString citation;
    QString locatorLine;
    QString checkedLine;
    QString url;
    bool operator==(const SourceRow &) const = default;
};

// One line of a story's kind-specific context; `style` is "body", "heading"
// or "bullet".
struct StoryLine {
    Q_GADGET
    Q_PROPERTY(QString text MEMBER text)
    Q_PROPERTY(QString style MEMBER style)
public:
    QString text;
    QString style;
    bool operator==(const StoryLine &) const = default;
};

// One statement block of a story.
struct StoryBlock {
    Q_GADGET
    Q_PROPERTY(QString label MEMBER label)
    Q_PROPERTY(QString text MEMBER text)
    // "Sources: " and the citations; empty when the block names none.
    Q_PROPERTY(QString sourcesLine MEMBER sourcesLine)
public:
    QString label;
    QString text;
    QString sourcesLine;
    bool operator==(const StoryBlock &) const = default;
};
