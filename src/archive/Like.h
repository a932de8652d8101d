// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// The archive's LIKE. It is SQLite's own (% any run of characters, _ one character, ASCII
// letters without regard to case, everything else exactly), except that the forms of one
// letter listed in LetterFold.h (the yehs, the kafs) count as one letter.

#include <string>
#include <string_view>

struct sqlite3;

namespace archive {

// A LIKE pattern prepared once for matching many texts. Both are UTF-8; bytes that are not
// valid UTF-8 are compared as they are. The whole text takes part, even past a NUL.
class LikePattern final
{
public:
    explicit LikePattern(std::string_view pattern);

    bool matches(std::string_view text) const;

private:
    bool contains(std::string_view text) const;
    bool containsAt(const unsigned char* start, const unsigned char* end) const;

    std::string pattern_;
    // Whether the pattern is %literal% (any number of % on either side, none and no _ inside),
    // the shape of every search; literal_ then holds the literal with ASCII letters in lower
    // case and every letter of several forms in the form foldLetter gives.
    bool isContains_ = false;
    std::string literal_;
    // Where to look first for a candidate: the longest run of literal_ that holds no letter
    // compared loosely (searched for as it is), or else one byte of such a letter in either of
    // its forms.
    std::size_t anchorOffset_ = 0;
    std::size_t anchorLength_ = 0; // 0: look for anchorByte_ instead
    unsigned char anchorByte_[2] = {0, 0};
    bool lastCharIsMultibyte_ = false;
};

bool likeMatches(std::string_view pattern, std::string_view text);

// Puts the two-argument like() in place of SQLite's on `db`; the ESCAPE form stays SQLite's.
// Returns SQLite's result code.
int installLike(sqlite3* db);

} // namespace archive
