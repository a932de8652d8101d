// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Letters that the archive's texts and the readers' keyboards write in more than one form:
// the Persian yeh and the alef maksura beside the Arabic yeh, the Persian kaf beside the
// Arabic one. Older articles were typed with the Arabic forms, newer ones with the Persian;
// a term typed on one keyboard must find text typed on another. Every comparison of the
// program (the archive search's LIKE, the find in the article) takes each group for one
// letter; the texts themselves are never changed.

namespace archive {

struct LetterForm final
{
    char16_t form;
    char16_t letter; // the form every comparison uses
};

inline constexpr LetterForm kLetterForms[] = {
    {u'\u06CC', u'\u064A'}, // Persian yeh
    {u'\u0649', u'\u064A'}, // alef maksura
    {u'\u06A9', u'\u0643'}, // Persian kaf
};

// The form in which c is compared: c itself unless it is one of the forms above.
constexpr char16_t foldLetter(char16_t c)
{
    for (const LetterForm& f : kLetterForms)
        if (f.form == c)
            return f.letter;
    return c;
}

// Whether c belongs to a group of letters compared as one.
constexpr bool hasOtherForms(char16_t c)
{
    for (const LetterForm& f : kLetterForms)
        if (f.form == c || f.letter == c)
            return true;
    return false;
}

} // namespace archive
