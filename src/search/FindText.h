// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Text work of the find in the open article: plain functions over strings.

#include <QString>

namespace search {

// Every letter of several forms (archive/LetterFold.h: the Persian yeh, the alef maksura, the
// Persian kaf) in the form in which the program compares it; nothing else changes.
QString FoldYeh(const QString& text);

// Non-overlapping, case-sensitive occurrences of pattern in text, scanning left to right.
// An empty pattern occurs nowhere.
int CountOccurrences(const QString& pattern, const QString& text);

// The class of a highlight mark, a span holding the occurrence's own characters.
inline constexpr char16_t kHighlightClass[] = u"styleSearchSelected1";
// The marks in the page, as a CSS selector.
inline constexpr char16_t kHighlightSelector[] = u"span.styleSearchSelected1";

// The form in which the find compares one UTF-16 unit: the simple (one-to-one) upper case of
// its letter after FoldYeh, so that positions carry over to the unchanged text.
char16_t compareForm(char16_t unit);

// Elements whose content the reader never sees as page text: raw text (style, script and the
// like, shown literally or not at all) and escapable raw text (textarea, title). A mark there
// would break a style rule or show up as markup. Plaintext runs to the end of the markup.
inline constexpr const char16_t* kNoPageTextElements[] = {
    u"style",    u"script", u"textarea", u"title",    u"xmp",
    u"noscript", u"iframe", u"noembed",  u"noframes", u"plaintext"};

// The message that reports the result of highlight all.
QString findResultMessage(int count);

} // namespace search
