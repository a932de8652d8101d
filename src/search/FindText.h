#pragma once

// Text work of the find in the open article: plain functions over strings.

#include <QString>

namespace search {

// Every Persian yeh (U+06CC) becomes an Arabic yeh (U+064A); nothing else changes. The archive
// stores the Arabic form, readers type the Persian one.
QString FoldYeh(const QString& text);

// Non-overlapping, case-sensitive occurrences of pattern in text, scanning left to right.
// An empty pattern occurs nowhere.
int CountOccurrences(const QString& pattern, const QString& text);

// Opening tag of a highlight mark.
inline constexpr char16_t kHighlightOpen[] = u"<span class=\"styleSearchSelected1\">";
inline constexpr char16_t kHighlightClose[] = u"</span>";

// Wraps every occurrence of pSearchClause in the text of markup in a highlight mark holding
// pSearchClause itself. Matching ignores letter case by upper-casing both texts one UTF-16 unit
// at a time (so positions carry over to the unchanged text), and takes the Persian and the
// Arabic yeh for the same letter in the text as in the term; it runs left to right without
// overlaps and never searches inserted text. Only text between tags is searched: tags,
// attributes and comments are left alone, a match never spans a tag, and an entity such as
// "&amp;" is matched only as a whole. An empty pSearchClause matches nothing. When replaced is
// given it receives the number of marks made.
QString highlightMarkup(const QString& markup, const QString& pSearchClause,
                        int* replaced = nullptr);

// The message that reports the result of highlight all.
QString findResultMessage(int count);

} // namespace search
