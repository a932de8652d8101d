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

// Opening tag of a highlight mark.
inline constexpr char16_t kHighlightOpen[] = u"<span class=\"styleSearchSelected1\">";
inline constexpr char16_t kHighlightClose[] = u"</span>";
// The marks in the page, as a CSS selector.
inline constexpr char16_t kHighlightSelector[] = u"span.styleSearchSelected1";

// Wraps every occurrence of pSearchClause in the text of markup in a highlight mark holding the
// occurrence's own characters: the page never changes the article's letters. Matching ignores
// letter case by upper-casing both texts one UTF-16 unit at a time (so positions carry over to
// the unchanged text), and takes the forms of one letter (FoldYeh) for the same letter in the
// text as in the term; it runs left to right without overlaps and never searches inserted
// text. Only text the reader sees is searched: tags, attributes, comments and the content of
// elements such as style, script, textarea and title are left alone, a match never spans a
// tag, and an entity such as "&amp;" is matched only as a whole. An empty pSearchClause
// matches nothing. When replaced is given it receives the number of marks made.
QString highlightMarkup(const QString& markup, const QString& pSearchClause,
                        int* replaced = nullptr);

// The message that reports the result of highlight all.
QString findResultMessage(int count);

} // namespace search
