#pragma once

// The plain-text form of a forum post's HTML, with the https links it holds.
// Posts are never rendered as HTML; this is all that is shown of them.

#include <QList>
#include <QString>
#include <QUrl>

#include <string_view>

class ForumContent {
public:
    // Throws JsonFormatError for text the forum text rules refuse, and
    // "Forum content is too complex." past the node or depth limits.
    static ForumContent parse(std::string_view html);
    static ForumContent parse(const QString &html);
    static ForumContent parse(const char *html) { return parse(std::string_view(html)); }

    const QString &text() const { return _text; }
    const QList<QUrl> &links() const { return m_links; }

private:
    ForumContent() = default;
    QString _text;
    QList<QUrl> m_links;
};
