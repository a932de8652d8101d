// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

// Walks an archive file page by page to check what readers take on trust: that the usage map
// lists exactly the table's data pages, and that every memo's long-value rows add up to its
// length and its chain ends.

#include <QByteArray>
#include <QSet>
#include <QStringList>

struct PageWalk
{
    QSet<quint32> listed; // data pages of the table in its usage map
    QSet<quint32> owned;  // data pages that name the table as their owner
    int longValuePages = 0;
    int longValueRows = 0; // rows on long-value pages
    int longValueUsed = 0; // of those, rows reached from a memo
    QStringList faults;
};

PageWalk walkArchive(const QByteArray& file);
