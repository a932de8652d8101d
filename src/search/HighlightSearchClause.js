// SPDX-License-Identifier: GPL-3.0-or-later
// Marks the term `a.term` in the markup of the element `e`, run by run (K.runs: a long article
// part by part), and answers the number of marks. Within a run, matching goes over the text between tags as the
// markup writes it: tags, attributes, comments and the content of elements holding no page
// text are passed over (after a plaintext element nothing is page text), a match never spans
// a tag and takes an entity only whole, and the mark holds the occurrence's own characters.
// Runs with marks are replaced by their marked markup (K.replace, or K.later for runs away from
// the first mark in a long article), which clearing undoes.
//
// Arguments: a.term; a.cls, the class of a mark; a.forms, every UTF-16 unit whose compare form
// differs from itself followed by that form; a.hidden, the elements whose content is no page
// text. K is the page support object.
(function (e, a, K) {
  var term = a.term;
  if (!term) return 0;
  var F = window.kavreshFind;
  if (!F) {
    var table = new Uint16Array(65536);
    for (var u = 0; u < 65536; ++u) table[u] = u;
    for (var p = 0; p + 1 < a.forms.length; p += 2)
      table[a.forms.charCodeAt(p)] = a.forms.charCodeAt(p + 1);
    F = window.kavreshFind = {table: table};
  }
  var T = F.table;
  function form(s) {
    var out = '';
    for (var i = 0; i < s.length; i += 4096) {
      var end = Math.min(s.length, i + 4096), units = new Array(end - i);
      for (var j = i; j < end; ++j) units[j - i] = T[s.charCodeAt(j)];
      out += String.fromCharCode.apply(null, units);
    }
    return out;
  }
  function letter(c) { return (c >= 97 && c <= 122) || (c >= 65 && c <= 90); }
  function alnum(c) { return letter(c) || (c >= 48 && c <= 57); }
  function space(c) {
    if (c === 32 || (c >= 9 && c <= 13)) return true;
    return c > 127 && (/\s/.test(String.fromCharCode(c)) || c === 0x85);
  }
  function opensMarkup(s, i) {
    if (s.charCodeAt(i) !== 60 || i + 1 >= s.length) return false;
    var next = s.charCodeAt(i + 1);
    return letter(next) || next === 47 || next === 33 || next === 63;
  }
  function markupEnd(s, i) {
    if (s.startsWith('<!--', i)) { var close = s.indexOf('-->', i + 4); return close < 0 ? s.length : close + 3; }
    var quote = 0, previous = 0;
    for (var j = i + 1; j < s.length; ++j) {
      var c = s.charCodeAt(j);
      if (quote) { if (c === quote) quote = 0; continue; }
      if (c === 62) return j + 1;
      if ((c === 34 || c === 39) && previous === 61) quote = c;
      if (!space(c)) previous = c;
    }
    return s.length;
  }
  function endsTagName(c) { return space(c) || c === 47 || c === 62; }
  var hidden = new Set(a.hidden), plaintext = false;
  function hiddenContentEnd(s, i, tagEnd) {
    if (!letter(s.charCodeAt(i + 1))) return tagEnd;
    var nameEnd = i + 1;
    while (nameEnd < tagEnd && !endsTagName(s.charCodeAt(nameEnd))) ++nameEnd;
    var name = s.slice(i + 1, nameEnd).toLowerCase();
    if (!hidden.has(name)) return tagEnd;
    if (name === 'plaintext') { plaintext = true; return s.length; }
    for (var at = s.indexOf('</', tagEnd); at >= 0; at = s.indexOf('</', at + 2)) {
      var after = at + 2 + name.length;
      if (s.slice(at + 2, after).toLowerCase() === name &&
          (after === s.length || endsTagName(s.charCodeAt(after))))
        return at;
    }
    return s.length;
  }
  function entityEnd(s, i) {
    var j = i + 1;
    if (j < s.length && s.charCodeAt(j) === 35) ++j;
    var first = j;
    while (j < s.length && j - i <= 32 && alnum(s.charCodeAt(j))) ++j;
    return j > first && j < s.length && s.charCodeAt(j) === 59 ? j + 1 : -1;
  }
  var wanted = form(term), size = term.length;
  var open = '<span class="' + a.cls + '">', close = '</span>';
  function mark(s) {
    var upper = form(s), out = [], marks = 0, pos = 0, n = s.length, next = -2;
    function find(from) {
      if (next !== -1 && next < from) next = upper.indexOf(wanted, from);
      return next;
    }
    while (pos < n) {
      if (opensMarkup(s, pos)) {
        var end = hiddenContentEnd(s, pos, markupEnd(s, pos));
        out.push(s.slice(pos, end));
        pos = end;
        continue;
      }
      var runEnd = pos + 1;
      while ((runEnd = s.indexOf('<', runEnd)) >= 0 && !opensMarkup(s, runEnd)) ++runEnd;
      if (runEnd < 0) runEnd = n;
      var starts = [], ends = [];
      for (var x = s.indexOf('&', pos); x >= 0 && x < runEnd; x = s.indexOf('&', x + 1)) {
        var y = entityEnd(s, x);
        if (y > 0 && y <= runEnd) { starts.push(x); ends.push(y); }
      }
      var inside = function (q) {
        var lo = 0, hi = starts.length;
        while (lo < hi) { var mid = (lo + hi) >> 1; if (starts[mid] <= q) lo = mid + 1; else hi = mid; }
        return lo > 0 && q < ends[lo - 1] && q > starts[lo - 1];
      };
      var copied = pos, from = pos;
      for (;;) {
        var at = find(from);
        if (at < 0 || at + size > runEnd) break;
        if (starts.length && (inside(at) || inside(at + size))) { from = at + 1; continue; }
        out.push(s.slice(copied, at), open, s.slice(at, at + size), close);
        ++marks;
        copied = from = at + size;
      }
      out.push(s.slice(copied, runEnd));
      pos = runEnd;
    }
    return {markup: out.join(''), marks: marks};
  }
  var changes = [], total = 0, runs = K.runs(e), first = -1;
  for (var r = 0; r < runs.length && !plaintext; ++r) {
    var marked = mark(runs[r].markup);
    if (!marked.marks) continue;
    if (first < 0) first = r;
    changes.push([runs[r], marked.markup, r]);
    total += marked.marks;
  }
  // The first mark is brought into view: the runs around it (a part is taller than the view)
  // are marked now, the others once the page has drawn (K.later).
  var BEFORE = 2, AFTER = 3;
  K.leaveSelection(e);
  K.change(function () {
    changes.forEach(function (c) {
      if (c[2] >= first - BEFORE && c[2] <= first + AFTER) K.replace(c[0], c[1]);
      else K.later(c[0], c[1]);
    });
  });
  return total;
})
