#pragma once

// The text forms of food names: the one normal form in which names are
// compared (the classifier's index, recipe matching, the fridge list) and the
// label text helpers around it (white space, words, the name as shown).

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

namespace food_text {

// White space of label texts: that of the regular expressions the label rules
// were written for, no-break and typographic spaces included.
bool isSpace(char16_t c);
// ASCII digits and lower-case letters, as normal forms hold them.
bool isDigit(char c);
bool isLower(char c);

// The normal form of a food name: lower case a-z, digits and single spaces,
// accents folded, a possessive apostrophe dropped, "e 471" joined to "e471".
std::string normalizeKey(QStringView text);
// The words of a normal form.
std::vector<std::string_view> splitWords(std::string_view key);

// The text without white space at either end.
QStringView trimmedSpaces(QStringView s);
// The words of a text, split at white space.
std::vector<QStringView> whitespaceWords(QStringView s);
// The item name as shown to the user.
QString displayName(QStringView name);

} // namespace food_text
