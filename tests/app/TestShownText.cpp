// SPDX-License-Identifier: GPL-3.0-or-later
// Text from the archive or from an error reaches the reader as text: message boxes, the
// catalogue's tooltips and error messages never render markup or lose what they quote.
#include "ArticleRows.h"
#include "ProgramFolder.h"
#include "app/Application.h"
#include "app/Fonts.h"
#include "app/MainForm.h"
#include "archive/ArchiveError.h"
#include "guard/Handler.h"
#include "guard/MessageBox.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QTreeWidget>
#include <optional>

using testsupport::article;

namespace {

// Holds a link, a bold tag and an escaped ampersand, so any rendering as rich text would drop the
// tags or turn the entity into a bare ampersand, and the shown text would no longer equal this
// string.
const QString kMarkup = QStringLiteral("<a href=\"file:///etc/passwd\">جدول</a> <b>x</b> &amp;");

// The text a widget that takes "auto" text (a tooltip, a label) shows for `text`.
QString rendered(const QString& text)
{
    // Decides as a widget with automatic text format does: only text that Qt::mightBeRichText
    // accepts is parsed as HTML. For example, "<i>Ali</i>  &lt;" comes back as "Ali <", with the
    // tags gone, the two spaces collapsed and the entity turned into its character.
    QTextDocument document;
    if (Qt::mightBeRichText(text))
        document.setHtml(text);
    else
        document.setPlainText(text);
    return document.toPlainText();
}

} // namespace

class TestShownText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before any window is built, so the form in the catalogue test lays out with the
    // same fonts as the program.
    void initTestCase() { app::installFontSubstitutions(); }

    void messageBoxShowsPlainText()
    {
        // An empty presenter lets error() put up a real modal box, which is what the timer below
        // looks for.
        guard::MessageBox::setPresenter({});
        std::optional<Qt::TextFormat> format;
        QString text;
        QTimer poll;
        // error() blocks in the box's own event loop, so the check has to run from a timer that
        // fires inside that loop; it records the label's format and text, then accepts the box so
        // error() returns.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            // If the label is not found, format stays empty and the QVERIFY after error() fails.
            if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
                format = label->textFormat();
                text = label->text();
            }
            box->accept();
        });
        // Started before error() because that call does not return until the box is closed.
        poll.start(20);
        guard::MessageBox::error(kMarkup);
        QVERIFY(format.has_value());
        QCOMPARE(*format, Qt::PlainText);
        QCOMPARE(text, kMarkup);
    }

    void errorKeepsWhatFollowsNul()
    {
        QString shown;
        guard::MessageBox::setPresenter(
            [&](guard::MessageBox::Kind, const QString& text) { shown = text; });
        // A name of three characters, "a", NUL and "b", quoted in the middle of the message.
        const QString name = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
        guard::showException(std::make_exception_ptr(archive::ArchiveError(
            QStringLiteral("table \"%1\" cannot be stored: the cause").arg(name))));
        // The NUL comes out as a backslash followed by 0, and everything after it, including the
        // closing quote and the cause, is still there.
        QCOMPARE(shown, QStringLiteral("table \"a\\0b\" cannot be stored: the cause"));
        // Reset so that later tests do not write into this test's local variable.
        guard::MessageBox::setPresenter({});
    }

    void catalogueTooltipShowsText()
    {
        QStringList messages;
        guard::MessageBox::setPresenter(
            [&](guard::MessageBox::Kind, const QString& text) { messages << text; });
        const ProgramFolder folder(
            {article(1, 1, kMarkup, QStringLiteral("<i>Ali</i>  &lt;")),
             article(2, 1, QStringLiteral("ساده  دو فاصله"), QStringLiteral("نویسنده"))});
        app::TMainForm form(folder.path());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The catalogue tree is found by its object name; both articles must land under its single
        // top-level item.
        auto* tree = form.findChild<QTreeWidget*>(QStringLiteral("JvTreeView1"));
        QVERIFY(tree && tree->topLevelItemCount() == 1);
        const QTreeWidgetItem* issue = tree->topLevelItem(0);
        QCOMPARE(issue->childCount(), 2);
        for (int i = 0; i < issue->childCount(); ++i) {
            const QTreeWidgetItem* node = issue->child(i);
            // Each node's text is built from the article's fields joined by " - ".
            QVERIFY(node->text(0).contains(QStringLiteral(" - ")));
            // A tooltip holding raw markup would render differently from the node's text, as would
            // one whose double spaces HTML collapses. Equality shows that the tooltip shows the
            // same text the node does.
            QCOMPARE(rendered(node->toolTip(0)), node->text(0));
        }
        // Loading the folder must not have raised any message.
        QVERIFY(messages.isEmpty());
        guard::MessageBox::setPresenter({});
    }
};

QTEST_MAIN(TestShownText)
#include "TestShownText.moc"
