// SPDX-License-Identifier: GPL-3.0-or-later

#include "Like.h"

#include "FindBytes.h"
#include "LetterFold.h"

#include <cstring>
#include <memory>
#include <new>
#include <sqlite3.h>

namespace archive {
namespace {

using Byte = unsigned char;

const Byte* bytes(const char* p)
{
    return reinterpret_cast<const Byte*>(p);
}

bool isContinuation(Byte b)
{
    return (b & 0xC0) == 0x80;
}

// One character as SQLite reads it: a byte, and after a lead byte every continuation byte
// that follows. Never reaches past `end`.
std::size_t charLength(const Byte* p, const Byte* end)
{
    const Byte* q = p + 1;
    if (*p >= 0xC0)
        while (q < end && isContinuation(*q))
            ++q;
    return std::size_t(q - p);
}

Byte asciiLower(Byte b)
{
    return b >= 'A' && b <= 'Z' ? Byte(b + ('a' - 'A')) : b;
}

bool isAsciiLetter(Byte b)
{
    return asciiLower(b) >= 'a' && asciiLower(b) <= 'z';
}

// The letters compared as one (LetterFold.h) all take two bytes in UTF-8.
constexpr bool twoByteLetters()
{
    for (const LetterForm& f : kLetterForms)
        if (f.form < 0x80 || f.form > 0x7FF || f.letter < 0x80 || f.letter > 0x7FF)
            return false;
    return true;
}
static_assert(twoByteLetters());

constexpr Byte leadByte(char16_t c)
{
    return Byte(0xC0 | (c >> 6));
}

Byte tailByte(char16_t c)
{
    return Byte(0x80 | (c & 0x3F));
}

// The character of a two-byte sequence, or 0 for any other.
char16_t twoByteChar(const Byte* p, std::size_t length)
{
    if (length != 2 || p[0] < 0xC2 || p[0] > 0xDF)
        return 0;
    return char16_t(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
}

bool isFoldedLetter(const Byte* p, std::size_t length)
{
    const char16_t c = twoByteChar(p, length);
    return c != 0 && hasOtherForms(c);
}

// The lead bytes of every form of a letter: a form of it starts with one of these two.
struct LeadBytes final
{
    Byte first = 0;
    Byte second = 0;
};

constexpr LeadBytes leadBytesOf(char16_t letter)
{
    LeadBytes leads{leadByte(letter), leadByte(letter)};
    for (const LetterForm& f : kLetterForms)
        if (f.letter == letter && leadByte(f.form) != leads.first)
            leads.second = leadByte(f.form);
    return leads;
}

// Looking for one of two bytes is what keeps a letter of many forms fast to find.
constexpr bool atMostTwoLeadBytes()
{
    for (const LetterForm& g : kLetterForms)
        for (const LetterForm& f : kLetterForms) {
            const LeadBytes leads = leadBytesOf(g.letter);
            const Byte lead = leadByte(f.form);
            if (f.letter == g.letter && lead != leads.first && lead != leads.second)
                return false;
        }
    return true;
}
static_assert(atMostTwoLeadBytes());

bool sameChar(const Byte* a, std::size_t aLength, const Byte* b, std::size_t bLength)
{
    if (aLength != bLength)
        return false;
    if (aLength == 1)
        return asciiLower(a[0]) == asciiLower(b[0]);
    if (std::memcmp(a, b, aLength) == 0)
        return true;
    const char16_t ca = twoByteChar(a, aLength);
    return ca != 0 && foldLetter(ca) == foldLetter(twoByteChar(b, bLength));
}

// The first `byte` in [from, to), or `to`.
const Byte* findByte(const Byte* from, const Byte* to, Byte byte)
{
    const void* hit = std::memchr(from, byte, std::size_t(to - from));
    return hit ? static_cast<const Byte*>(hit) : to;
}

const Byte* findEither(const Byte* from, const Byte* to, Byte a, Byte b)
{
    return findByte(from, findByte(from, to, a), b);
}

bool isExact(const Byte* p, std::size_t length)
{
    return *p != '%' && *p != '_' && !(length == 1 && isAsciiLetter(*p)) &&
           !isFoldedLetter(p, length);
}

// The first place in [t, tEnd) where the pattern from `p` (not a %) could start to match, or
// tEnd: the characters compared exactly that begin it are looked for as they are, a letter
// compared loosely in either of its forms. Every byte but a continuation byte starts a
// character, so a place found is where the text's character begins.
const Byte* skipTo(const Byte* p, const Byte* pEnd, const Byte* t, const Byte* tEnd)
{
    if (*p == '_' || isContinuation(*p))
        return t;
    const std::size_t first = charLength(p, pEnd);
    if (first == 1 && isAsciiLetter(*p))
        return findEither(t, tEnd, asciiLower(*p), Byte(asciiLower(*p) - ('a' - 'A')));
    if (isFoldedLetter(p, first)) {
        const LeadBytes leads = leadBytesOf(foldLetter(twoByteChar(p, first)));
        return findEither(t, tEnd, leads.first, leads.second);
    }
    const Byte* q = p;
    while (q < pEnd) {
        const std::size_t length = charLength(q, pEnd);
        if (!isExact(q, length))
            break;
        q += length;
    }
    const Byte* hit = findBytes(t, tEnd, p, std::size_t(q - p));
    return hit ? hit : tEnd;
}

// % and _ with the last % taken back on a mismatch to the next place where what follows it
// could match: greedy matching of each run between two % is enough, since such a run always
// covers the same number of characters. At most pattern length x text length steps.
bool globMatches(const Byte* p, const Byte* pEnd, const Byte* t, const Byte* tEnd)
{
    const Byte* starP = nullptr; // the pattern just after the last %
    const Byte* starT = nullptr; // where the text after that % currently starts
    for (;;) {
        if (p < pEnd && *p == '%') {
            while (p < pEnd && *p == '%')
                ++p;
            if (p == pEnd)
                return true;
            starP = p;
            starT = t = skipTo(p, pEnd, t, tEnd);
            continue;
        }
        if (p == pEnd) {
            if (t == tEnd)
                return true;
        } else if (t == tEnd) {
            // What is left of the pattern needs more text; starting later cannot help.
            return false;
        } else {
            const std::size_t pLength = charLength(p, pEnd);
            const std::size_t tLength = charLength(t, tEnd);
            if (*p == '_' || sameChar(p, pLength, t, tLength)) {
                p += pLength;
                t += tLength;
                continue;
            }
        }
        if (!starP)
            return false;
        starT = skipTo(starP, pEnd, starT + charLength(starT, tEnd), tEnd);
        t = starT;
        p = starP;
    }
}

// Compares `length` bytes of text with a literal in the folded form (ASCII lower case, every
// letter of several forms in the form LetterFold.h compares).
bool equalsFolded(const Byte* text, const Byte* literal, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i) {
        const Byte c = literal[i];
        const Byte b = text[i];
        if (i + 1 < length && c >= 0xC2 && c <= 0xDF && isContinuation(literal[i + 1]) &&
            b >= 0xC2 && b <= 0xDF && isContinuation(text[i + 1])) {
            // The literal's letter is already folded.
            if (foldLetter(twoByteChar(text + i, 2)) != twoByteChar(literal + i, 2))
                return false;
            ++i;
            continue;
        }
        if (asciiLower(b) != c)
            return false;
    }
    return true;
}

void likeFunction(sqlite3_context* context, int, sqlite3_value** argv)
{
    // "X LIKE Y" calls like(Y, X). A missing value matches nothing: the result is NULL.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    // The pattern is the same on every row of a statement; SQLite keeps it prepared for us.
    std::unique_ptr<LikePattern> fresh;
    const auto* pattern = static_cast<const LikePattern*>(sqlite3_get_auxdata(context, 0));
    if (!pattern) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        if (!text) {
            sqlite3_result_error_nomem(context);
            return;
        }
        const int length = sqlite3_value_bytes(argv[0]);
        sqlite3* db = sqlite3_context_db_handle(context);
        if (length > sqlite3_limit(db, SQLITE_LIMIT_LIKE_PATTERN_LENGTH, -1)) {
            sqlite3_result_error(context, "LIKE or GLOB pattern too complex", -1);
            return;
        }
        try {
            fresh = std::make_unique<LikePattern>(std::string_view(text, std::size_t(length)));
        } catch (const std::bad_alloc&) {
            sqlite3_result_error_nomem(context);
            return;
        }
        pattern = fresh.get();
    }

    if (sqlite3_value_type(argv[1]) != SQLITE_NULL) {
        // Numbers are matched in their text form, as SQLite's own LIKE does.
        const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
        if (!text) {
            sqlite3_result_error_nomem(context);
            return;
        }
        const int length = sqlite3_value_bytes(argv[1]);
        sqlite3_result_int(context, pattern->matches(std::string_view(text, std::size_t(length))));
    }

    // Last: SQLite may delete the pattern at once.
    if (fresh)
        sqlite3_set_auxdata(context, 0, fresh.release(),
                            [](void* p) { delete static_cast<LikePattern*>(p); });
}

} // namespace

LikePattern::LikePattern(std::string_view pattern) : pattern_(pattern)
{
    const std::size_t first = pattern.find_first_not_of('%');
    if (first == 0 || first == std::string_view::npos)
        return;
    const std::size_t last = pattern.find_last_not_of('%');
    if (last + 1 == pattern.size())
        return;
    const std::string_view middle = pattern.substr(first, last + 1 - first);
    // A literal that starts inside a character is left to the general matcher, which reads
    // the text character by character as SQLite does.
    if (middle.find_first_of("%_") != std::string_view::npos || isContinuation(Byte(middle[0])))
        return;

    const Byte* p = bytes(middle.data());
    const Byte* end = p + middle.size();
    std::size_t runStart = 0, bestStart = 0, bestLength = 0;
    std::size_t letter = std::string_view::npos;
    Byte lastLead = 0;
    while (p < end) {
        const std::size_t length = charLength(p, end);
        const std::size_t offset = literal_.size();
        const bool folded = isFoldedLetter(p, length);
        const bool asciiLetter = length == 1 && isAsciiLetter(*p);
        lastLead = *p;
        if (folded) {
            const char16_t compared = foldLetter(twoByteChar(p, length));
            literal_ += char(leadByte(compared));
            literal_ += char(tailByte(compared));
        } else if (asciiLetter)
            literal_ += char(asciiLower(*p));
        else
            literal_.append(reinterpret_cast<const char*>(p), length);
        if (asciiLetter && letter == std::string_view::npos)
            letter = offset;
        if (folded || asciiLetter) {
            runStart = literal_.size();
        } else if (literal_.size() - runStart > bestLength) {
            bestStart = runStart;
            bestLength = literal_.size() - runStart;
        }
        p += length;
    }
    lastCharIsMultibyte_ = lastLead >= 0xC0;

    // memmem on two or more bytes beats looking for one byte in two forms; a lone byte of a
    // Persian literal (a space, say) is still better than the lead byte of a letter of several
    // forms, shared by many letters.
    if (bestLength >= 2 || (bestLength == 1 && letter == std::string_view::npos)) {
        anchorOffset_ = bestStart;
        anchorLength_ = bestLength;
    } else if (letter != std::string_view::npos) {
        anchorOffset_ = letter;
        anchorByte_[0] = Byte(literal_[letter]);
        anchorByte_[1] = Byte(literal_[letter] - ('a' - 'A'));
    } else {
        // The literal is letters of several forms only.
        const LeadBytes leads = leadBytesOf(twoByteChar(bytes(literal_.data()), 2));
        anchorOffset_ = 0;
        anchorByte_[0] = leads.first;
        anchorByte_[1] = leads.second;
    }
    isContains_ = true;
}

bool LikePattern::matches(std::string_view text) const
{
    if (isContains_)
        return contains(text);
    const Byte* p = bytes(pattern_.data());
    const Byte* t = bytes(text.data());
    return globMatches(p, p + pattern_.size(), t, t + text.size());
}

bool LikePattern::contains(std::string_view text) const
{
    const std::size_t length = literal_.size();
    if (length > text.size())
        return false;
    const Byte* begin = bytes(text.data());
    const Byte* end = begin + text.size();
    // The anchor is looked for only where a match could hold it.
    const Byte* from = begin + anchorOffset_;
    if (anchorLength_ > 0) {
        const Byte* to = end - length + anchorOffset_ + anchorLength_;
        const Byte* anchor = bytes(literal_.data()) + anchorOffset_;
        while (from < to) {
            const Byte* hit = findBytes(from, to, anchor, anchorLength_);
            if (!hit)
                return false;
            if (containsAt(hit - anchorOffset_, end))
                return true;
            from = hit + 1;
        }
        return false;
    }
    const Byte* to = end - length + anchorOffset_ + 1;
    for (; (from = findEither(from, to, anchorByte_[0], anchorByte_[1])) < to; ++from)
        if (containsAt(from - anchorOffset_, end))
            return true;
    return false;
}

bool LikePattern::containsAt(const unsigned char* start, const unsigned char* end) const
{
    const std::size_t length = literal_.size();
    if (!equalsFolded(start, bytes(literal_.data()), length))
        return false;
    // A character of the text that goes on past the literal's last one is another character.
    const Byte* after = start + length;
    return !(lastCharIsMultibyte_ && after < end && isContinuation(*after));
}

bool likeMatches(std::string_view pattern, std::string_view text)
{
    return LikePattern(pattern).matches(text);
}

int installLike(sqlite3* db)
{
    return sqlite3_create_function_v2(db, "like", 2,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                      nullptr, likeFunction, nullptr, nullptr, nullptr);
}

} // namespace archive
