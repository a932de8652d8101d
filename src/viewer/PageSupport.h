// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>

namespace viewer {

// Script that defines, once per loaded page, the object `K` of the program's isolated world:
//
// - K.write(e, id, markup, serial): puts markup as e's content. A long run of text and line
//   breaks is then grouped into parts that the engine lays out only when they come near the
//   view, so that a long article shows at once (in markup of text, line breaks and phrasing
//   elements the parts are written into the markup before it is parsed); the parts are
//   invisible to the markup read back (K.markup), to the text (innerText) and to printing.
// - K.markup(e): e's markup as the page would give it without those parts.
// - K.text(e): e's innerText, with every part laid out for it.
// - K.runs(e): e's content as runs of sibling nodes, each with its markup ({markup, ...}),
//   parts and written elements opened, so that a long article is handled part by part.
// - K.change(fn): runs fn, which may replace runs by other markup with K.replace(run,
//   markup), or with K.later(run, markup) once the page has drawn (a slice at a time; all
//   that wait are made at once by K.finish(), which reading the runs or the markup and a
//   press or key in the page call first; K.waiting() answers how many wait); a replacement
//   is remembered by every written element holding it, so that...
// - K.restore(e, id, serial): ...brings e back to what the write of that serial put there by
//   undoing the replacements, without parsing and laying out the markup again. It answers
//   false (and changes nothing) when anything else changed e since, or e is not that write's.
// - K.leaveSelection(e): a selection inside e moves to e's start, where writing e's whole
//   content would leave it (restore does this too).
//
// The script is PageSupport.js, built into the program. Every script run on an element is
// prefixed with this one (it defines K only once).
const QString& pageSupportScript();

} // namespace viewer
