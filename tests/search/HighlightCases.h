// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Markup and terms with what the find makes of them, for the reference (over markup text) and
// for the page (over the same markup in a real page, checked against the reference).

#include <QString>
#include <QTest>

namespace highlight_cases {

inline QString mark(const QString& term)
{
    return u"<span class=\"styleSearchSelected1\">"_qs + term + u"</span>"_qs;
}

// Adds the columns markup, term, expected (the marked markup) and marks, and the rows.
inline void addRows()
{
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("marks");

    const QString dil = u"دل"_qs;
    QTest::newRow("persian word") << u"<p>دل و دلبر</p>"_qs << dil
                                  << u"<p>"_qs + mark(dil) + u" و "_qs + mark(dil) + u"بر</p>"_qs
                                  << 2;
    // Text typed on either keyboard is found, and each mark keeps the letters as stored.
    QTest::newRow("text with persian yeh")
        << u"نیم و نيمه"_qs << u"نيم"_qs << mark(u"نیم"_qs) + u" و "_qs + mark(u"نيم"_qs) + u"ه"_qs
        << 2;
    QTest::newRow("term with persian yeh")
        << u"فارسی فارسي"_qs << u"فارسی"_qs << mark(u"فارسی"_qs) + u" "_qs + mark(u"فارسي"_qs) << 2;
    QTest::newRow("kafs") << u"کتاب و كتاب"_qs << u"كتاب"_qs
                          << mark(u"کتاب"_qs) + u" و "_qs + mark(u"كتاب"_qs) << 2;
    QTest::newRow("alef maksura") << u"علىٰ"_qs << u"علی"_qs << mark(u"على"_qs) + u"ٰ"_qs << 1;
    QTest::newRow("kaf is not gaf") << u"گل"_qs << u"کل"_qs << u"گل"_qs << 0;
    QTest::newRow("empty term") << u"<p>abc</p><span>x</span>"_qs << QString()
                                << u"<p>abc</p><span>x</span>"_qs << 0;
    QTest::newRow("no match") << u"<p>abc</p>"_qs << u"xyz"_qs << u"<p>abc</p>"_qs << 0;
    // Letter case is ignored, and each mark shows the word as written.
    QTest::newRow("latin case") << u"Hello hello HELLO"_qs << u"HeLLo"_qs
                                << mark(u"Hello"_qs) + u" "_qs + mark(u"hello"_qs) + u" "_qs +
                                       mark(u"HELLO"_qs)
                                << 3;
    // One-to-one upper-casing: ß does not turn into SS.
    QTest::newRow("simple case mapping") << u"straße"_qs << u"STRASSE"_qs << u"straße"_qs << 0;
    QTest::newRow("no overlaps") << u"<b>aaaa</b>"_qs << u"aa"_qs
                                 << u"<b>"_qs + mark(u"aa"_qs) + mark(u"aa"_qs) + u"</b>"_qs << 2;
    QTest::newRow("inserted text not searched")
        << u"span class"_qs << u"span"_qs << mark(u"span"_qs) + u" class"_qs << 1;
    // Tags, attributes and comments are left alone: a mark there would break the page.
    QTest::newRow("tag name") << u"<p>p</p>"_qs << u"p"_qs << u"<p>"_qs + mark(u"p"_qs) + u"</p>"_qs
                              << 1;
    QTest::newRow("attribute") << u"<div class=\"note\" id=note>a note</div>"_qs << u"note"_qs
                               << u"<div class=\"note\" id=note>a "_qs + mark(u"note"_qs) +
                                      u"</div>"_qs
                               << 1;
    QTest::newRow("persian attribute") << u"<img alt=\"کتاب\">کتاب"_qs << u"کتاب"_qs
                                       << u"<img alt=\"کتاب\">"_qs + mark(u"کتاب"_qs) << 1;
    QTest::newRow("quoted >") << u"<a title=\"x>b\">b</a>"_qs << u"b"_qs
                              << u"<a title=\"x>b\">"_qs + mark(u"b"_qs) + u"</a>"_qs << 1;
    QTest::newRow("comment") << u"<!-- note <b> -->note"_qs << u"note"_qs
                             << u"<!-- note <b> -->"_qs + mark(u"note"_qs) << 1;
    QTest::newRow("whole markup term") << u"<br>"_qs << u"<br>"_qs << u"<br>"_qs << 0;
    QTest::newRow("literal <") << u"1 < 2"_qs << u"< 2"_qs << u"1 "_qs + mark(u"< 2"_qs) << 1;
    // A match never spans a tag.
    QTest::newRow("phrase across br") << u"دل<br>بر"_qs << u"دلبر"_qs << u"دل<br>بر"_qs << 0;
    QTest::newRow("phrase across span") << u"ab<i>cd</i>"_qs << u"bc"_qs << u"ab<i>cd</i>"_qs << 0;
    // Entities are markup text: whole ones match, parts of one never do.
    QTest::newRow("ampersand vs entity") << u"A &amp; B"_qs << u"&"_qs << u"A &amp; B"_qs << 0;
    QTest::newRow("inside entity") << u"A &amp; B"_qs << u"amp"_qs << u"A &amp; B"_qs << 0;
    QTest::newRow("whole entity") << u"A &amp; B"_qs << u"&amp; b"_qs
                                  << u"A "_qs + mark(u"&amp; B"_qs) << 1;
    QTest::newRow("numeric entity") << u"x&#1583;x"_qs << u"15"_qs << u"x&#1583;x"_qs << 0;
    QTest::newRow("bare ampersand") << u"R&D"_qs << u"r&d"_qs << mark(u"R&D"_qs) << 1;
    QTest::newRow("entity beside match")
        << u"&nbsp;دل&nbsp;"_qs << dil << u"&nbsp;"_qs + mark(dil) + u"&nbsp;"_qs << 1;
    // Spans already there, an earlier find's or the article's own, are not this find's marks.
    QTest::newRow("spans already there")
        << u"<h1>"_qs + mark(u"old"_qs) + u"</h1><p>new <span>x</span></p>"_qs << u"NEW"_qs
        << u"<h1>"_qs + mark(u"old"_qs) + u"</h1><p>"_qs + mark(u"new"_qs) +
               u" <span>x</span></p>"_qs
        << 1;

    // Elements whose content is no page text: a mark there would break a style rule or show
    // as literal markup. Only the text after them is marked.
    for (const char* name : {"style", "script", "textarea", "title", "xmp", "noscript", "iframe",
                             "noembed", "noframes"}) {
        const QString tag = QString::fromLatin1(name);
        const QString hidden = u"<%1 class=\"a\">دل <b>دل</b></%1>"_qs.arg(tag);
        QTest::newRow(name) << hidden + dil << dil << hidden + mark(dil) << 1;
    }
    QTest::newRow("upper-case STYLE")
        << u"<STYLE>p::after { content: \"دل\" }</Style >دل"_qs << dil
        << u"<STYLE>p::after { content: \"دل\" }</Style >"_qs + mark(dil) << 1;
    QTest::newRow("ends only at its own end tag")
        << u"<title>دل</titles>دل</title>دل"_qs << dil
        << u"<title>دل</titles>دل</title>"_qs + mark(dil) << 1;
    QTest::newRow("self-closing syntax opens it still")
        << u"<textarea/>دل</textarea>دل"_qs << dil << u"<textarea/>دل</textarea>"_qs + mark(dil)
        << 1;
    QTest::newRow("never closed") << u"<script>دل"_qs << dil << u"<script>دل"_qs << 0;
    QTest::newRow("plaintext to the end") << u"دل<plaintext>دل</plaintext>دل"_qs << dil
                                          << mark(dil) + u"<plaintext>دل</plaintext>دل"_qs << 1;
    QTest::newRow("names alike are page text")
        << u"<styles>دل</styles><scripts>دل</scripts>"_qs << dil
        << u"<styles>"_qs + mark(dil) + u"</styles><scripts>"_qs + mark(dil) + u"</scripts>"_qs
        << 2;
    QTest::newRow("end tag alone") << u"</style>دل"_qs << dil << u"</style>"_qs + mark(dil) << 1;
}

} // namespace highlight_cases
