/*
 * Rejects bundles that are too large or hold too many questions, and counts list items in one pass
 * over the raw bytes so that the count can be checked without parsing.
 */
#include "services/content/bundle_bounds.h"

#include "utils/app_error.h"

void BundleBounds::checkBytes(qint64 bytes, const QString &what) const
{
    // The bound is inclusive: exactly `maxBytes` passes.
    if (bytes > maxBytes)
        throw AppError(QStringLiteral("%1 is larger than %2 bytes").arg(what).arg(maxBytes));
}

void BundleBounds::checkQuestions(qsizetype questions, const QString &what) const
{
    if (questions > maxQuestions)
        throw AppError(QStringLiteral("%1 holds %2 questions, more than %3").arg(what).arg(questions).arg(maxQuestions));
}

qsizetype BundleBounds::countListItems(QByteArrayView text)
{
    // A UTF-8 byte order mark takes three bytes and would otherwise hide the opening bracket.
    qsizetype i = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (i < text.size() && isSpace(text[i]))
        ++i;
    if (i == text.size() || text[i] != '[')
        return 0;
    qsizetype items = 0;
    int depth = 0;
    bool inString = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i; // the escaped character, a quote among them
            else if (c == '"')
                inString = false;
            continue;
        }
        if (isSpace(c))
            continue;
        // Items are counted as one plus the commas at depth 1. In [1,[2,3],4] the 1 starts the
        // count, the comma at depth 2 is ignored and two at depth 1 make it 3; [] stays at 0.
        if (depth == 1 && items == 0 && c != ']')
            items = 1; // the first item begins
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            ++depth;
            break;
        case ']':
        case '}':
            // The outer bracket has closed; text after it is not looked at.
            if (--depth == 0)
                return items;
            break;
        case ',':
            if (depth == 1)
                ++items;
            break;
        default:
            break;
        }
    }
    return items;
}
