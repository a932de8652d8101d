// SPDX-License-Identifier: GPL-3.0-or-later
// The page support object K of the program's isolated world (see PageSupport.h), defined once
// per loaded page; every script the program runs on an element comes after this one.
//
// A long article is one run of text and <br>: laid out as one block, the engine shapes and
// breaks all of it after every change. Runs of text and phrasing elements at the top of a
// written element are therefore grouped into parts of about LIMIT characters, each laid out
// only near the view (content-visibility). A part ends just after a <br> that closes a line
// with text: a block's last <br> adds no line, so the page shows what the unparted markup
// would. The <br> stays shown: a hidden one is missing from what the page tells assistive
// technology once its part is laid out. Text and print take the parts out. Blocks,
// pictures, styled elements and whatever else might lay out differently in a part stay
// where they are, between parts.
if (!window.kavreshPage) window.kavreshPage = (function () {
  'use strict';
  var PART = 'kavresh-part-' + Math.random().toString(36).slice(2, 10);
  var STRIP = new RegExp('</?' + PART + '(?:\\s[^>]*)?>', 'g');
  var LIMIT = 4000;
  var PHRASING = 'a,abbr,b,bdi,bdo,big,cite,code,del,dfn,em,font,i,ins,kbd,mark,nobr,q,s,samp,' +
                 'small,span,strike,strong,sub,sup,tt,u,var,wbr';
  var PHRASE_SET = new Set(PHRASING.split(','));
  var NOT_PHRASE = ':not(' + PHRASING + ',br),[style]';
  var HTML_NS = 'http://www.w3.org/1999/xhtml';
  var CONTENT = /[^ \t\n\f\r]/;
  // Parts out of view are skipped by layout, and so by the engine's innerText as well. The
  // text is read, and the page printed, with the parts taken out of the layout (display:
  // contents): exactly as the markup without them.
  var FLAT = PART + '{display:contents}';
  var RULES = PART + '{display:block;content-visibility:auto}@media print{' + FLAT + '}';
  // For assistive technology every part is laid out: the engine tells it the text of a part
  // not laid out as the markup's raw text (line feeds of the source and all), not as shown.
  // Each part is then a full-width inline block: laid out on its own as a block would be, but
  // adding no line break of its own to innerText, so that the text is read as it stands (a
  // part begins a line) instead of laying the whole article out flat once more.
  var WHOLE = PART + '{display:inline-block;width:100%;vertical-align:top}' +
              '@media print{' + FLAT + '}';
  var rules = RULES;
  var sheet = new CSSStyleSheet();
  sheet.replaceSync(rules);
  document.adoptedStyleSheets = document.adoptedStyleSheets.concat([sheet]);
  function text(e) {
    if (rules === WHOLE || !e.querySelector(PART)) return e.innerText;
    sheet.replaceSync(FLAT);
    try {
      return e.innerText;
    } finally {
      sheet.replaceSync(rules);
    }
  }
  function layOutWhole(on) {
    var wanted = on ? WHOLE : RULES;
    if (wanted !== rules) sheet.replaceSync(rules = wanted);
  }

  // One range for every change: each live range is updated at every change of the document.
  var range = document.createRange();
  var records = new Map(); // id -> {el, serial, dirty, swaps, observer}
  // Replacements put off until the page has drawn (later): made a slice at a time, and all at
  // once before anything reads or changes the page through K (finish).
  var queue = [], timer = 0;

  function phrasing(n) {
    if (n.nodeType === 3 || n.nodeType === 8) return true;
    if (n.nodeType !== 1 || n.namespaceURI !== HTML_NS || n.hasAttribute('style')) return false;
    if (n.localName === 'br') return true;
    return PHRASE_SET.has(n.localName) && !n.querySelector(NOT_PHRASE);
  }

  // Groups a run of phrasing content into parts of about LIMIT characters, each ending just
  // after a line break that closes a line with text. Fed in order with the run's items (each
  // spans `from` to `to`: nodes, or places in markup), their text and their line breaks. Each
  // part also begins a line: an item that is not phrasing content (a picture, a styled element)
  // may stand within a line, so the part before it ends at its last line break, and the next
  // part begins after the next line break; what lies between stays as it is.
  function grouping() {
    var groups = [], first = null, last = null, chars = 0, breaks = 0, anyText = false,
        lineText = false, closed = null, inLine = false;
    function flush() {
      if (first !== null && (anyText || breaks)) {
        var lines = breaks + Math.ceil(chars / 70);
        groups.push({first: first, last: last, size: 'auto ' + (lines * 1.9).toFixed(1) + 'em'});
      }
      first = last = null; chars = 0; breaks = 0; anyText = false; lineText = false;
      closed = null;
    }
    return {
      groups: groups,
      item: function (from, to) {
        if (inLine) return;
        if (first === null) first = from;
        last = to;
      },
      text: function (length, content) {
        if (inLine) return;
        chars += length;
        if (content) anyText = lineText = true;
      },
      lineBreak: function () {
        if (inLine) { inLine = false; return; }
        ++breaks;
        if (lineText) {
          closed = {last: last, chars: chars, breaks: breaks};
          if (chars >= LIMIT) flush();
        }
        lineText = false;
      },
      other: function () {
        if (closed) {
          last = closed.last; chars = closed.chars; breaks = closed.breaks; anyText = true;
          flush();
        }
        first = null; // what came after the last line break stays as it is
        flush();
        inLine = true;
      },
      end: flush
    };
  }

  function layOutInParts(e) {
    if (e.textContent.length < 2 * LIMIT) return;
    var parts = grouping();
    for (var k = e.firstChild; k; k = k.nextSibling) {
      if (!phrasing(k)) { parts.other(); continue; }
      parts.item(k, k);
      if (k.nodeType === 1 && k.localName === 'br') {
        parts.lineBreak();
      } else if (k.nodeType !== 8) {
        var t = k.textContent;
        parts.text(t.length, CONTENT.test(t));
      }
    }
    parts.end();
    if (parts.groups.length < 2) return;
    parts.groups.forEach(function (g) {
      var part = document.createElement(PART);
      part.style.containIntrinsicSize = g.size;
      range.setStartBefore(g.first);
      range.setEndAfter(g.last);
      part.appendChild(range.extractContents());
      range.insertNode(part);
    });
    range.collapse();
  }

  // The same parts found in markup made only of text, line breaks and phrasing elements
  // closed in the order they were opened (no style attribute, no comment), and written into
  // it: the parser then builds them at once, instead of every node being moved into a part
  // after. Answers null for any other markup, which is parted once parsed (layOutInParts).
  // Entities count as one character, the way their text would (near enough for an estimate).
  var TAG = new RegExp('<(/?)([a-zA-Z][a-zA-Z0-9]*)((?:\\s+[^\\s"\'>/=]+(?:\\s*=\\s*' +
                       '(?:"[^"]*"|\'[^\']*\'|[^\\s"\'=<>`]+))?)*)\\s*(/?)>', 'y');
  var STYLE = /(^|\s)style(\s|=|$)/i;
  var ENTITY = /&(?:#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z][a-zA-Z0-9]*);?/g;
  var VOID = new Set(['br', 'wbr']);
  function partedMarkup(markup) {
    var parts = grouping(), open = [], at = 0, total = 0;
    function addText(from, to) {
      if (from === to) return;
      if (!open.length) parts.item(from, to);
      var t = markup.slice(from, to);
      var plain = t.indexOf('&') < 0 ? t : t.replace(ENTITY, '\u0001');
      total += plain.length;
      parts.text(plain.length, CONTENT.test(plain.split('\u0001').join('')));
    }
    while (at < markup.length) {
      var lt = markup.indexOf('<', at);
      if (lt < 0) lt = markup.length;
      var next = lt + 1 < markup.length ? markup.charCodeAt(lt + 1) : 0;
      var opens = (next >= 65 && next <= 90) || (next >= 97 && next <= 122) || next === 47;
      if (lt < markup.length && !opens) {
        if (next === 33 || next === 63) return null;
        addText(at, lt + 1);
        at = lt + 1;
        continue;
      }
      addText(at, lt);
      if (lt === markup.length) break;
      TAG.lastIndex = lt;
      var m = TAG.exec(markup);
      if (!m) return null;
      var name = m[2].toLowerCase(), closing = m[1] === '/';
      if (!PHRASE_SET.has(name) && name !== 'br') return null;
      if (STYLE.test(m[3]) || (m[4] && !VOID.has(name)) || (closing && (m[3] || m[4])))
        return null;
      at = TAG.lastIndex;
      if (closing) {
        if (VOID.has(name) || open.pop() !== name) return null;
      } else if (!VOID.has(name)) {
        open.push(name);
      }
      if (open.length > (closing || VOID.has(name) ? 0 : 1)) continue;
      // An item at the top: an element closed or begun there, or a line break.
      parts.item(lt, at);
      if (name === 'br') parts.lineBreak();
    }
    if (open.length) return null;
    parts.end();
    if (total < 2 * LIMIT || parts.groups.length < 2) return markup;
    var out = [], copied = 0;
    parts.groups.forEach(function (g) {
      out.push(markup.slice(copied, g.first), '<', PART, ' style="contain-intrinsic-size:', g.size,
               '">', markup.slice(g.first, g.last),
               '</', PART, '>');
      copied = g.last;
    });
    out.push(markup.slice(copied));
    return out.join('');
  }

  function pending() {
    records.forEach(function (r) { if (r.observer.takeRecords().length) r.dirty = true; });
  }

  function drop(e) {
    queue = queue.filter(function (q) { return !e.contains(q.run.parent); });
  }

  function write(e, id, markup, serial) {
    drop(e);
    var old = records.get(id);
    if (old) old.observer.disconnect();
    // Parsed and parted away from the page, then moved in at once.
    var box = e.cloneNode(false), ours = markup.indexOf(PART) < 0;
    var parted = ours ? partedMarkup(markup) : null;
    box.innerHTML = parted === null ? markup : parted;
    if (ours && parted === null && !box.querySelector('style,link')) layOutInParts(box);
    range.selectNodeContents(box);
    e.replaceChildren(range.extractContents());
    range.selectNodeContents(e);
    range.collapse(true);
    var r = {el: e, serial: serial, dirty: false, swaps: [], observer: null};
    r.observer = new MutationObserver(function () { r.dirty = true; });
    r.observer.observe(e, {subtree: true, childList: true, attributes: true, characterData: true});
    records.set(id, r);
  }

  // A selection inside e moves to e's start, where writing e's whole content would leave it;
  // the next move between marks starts from there as it did.
  function leaveSelection(e) {
    var s = window.getSelection();
    if (!s.rangeCount) return;
    var a = s.anchorNode, f = s.focusNode, inA = e.contains(a), inF = e.contains(f);
    if (inA || inF)
      s.setBaseAndExtent(inA ? e : a, inA ? 0 : s.anchorOffset, inF ? e : f, inF ? 0 : s.focusOffset);
  }

  function restore(e, id, serial) {
    var r = records.get(id);
    if (!r || r.el !== e || r.serial !== serial) return false;
    if (r.observer.takeRecords().length) r.dirty = true;
    if (r.dirty) return false;
    drop(e);
    leaveSelection(e);
    for (var i = r.swaps.length - 1; i >= 0; --i) {
      var w = r.swaps[i];
      if (w.first === w.last && w.old.nodeType === 1) {
        w.first.parentNode.replaceChild(w.old, w.first);
        continue;
      }
      range.setStartBefore(w.first);
      range.setEndAfter(w.last);
      range.deleteContents();
      range.insertNode(w.old);
    }
    range.collapse();
    r.swaps = [];
    r.observer.takeRecords();
    return true;
  }

  function changing(fn) {
    pending();
    try {
      return fn();
    } finally {
      records.forEach(function (r) { r.observer.takeRecords(); });
    }
  }

  function change(fn) {
    finish();
    return changing(fn);
  }

  function apply(q) {
    var run = q.run;
    if (run.parent.isConnected && run.first.parentNode === run.parent &&
        run.last.parentNode === run.parent)
      replace(run, q.markup);
  }

  // The page's own scripts are off, and with them its timers: the slices run when the page
  // is idle after drawing, or after at most WAIT ms.
  var WAIT = 100;
  function later(run, markup) {
    queue.push({run: run, markup: markup});
    if (!timer) timer = requestIdleCallback(step, {timeout: WAIT});
  }

  function step(deadline) {
    timer = 0;
    var end = performance.now() + Math.max(8, Math.min(deadline.timeRemaining(), 16));
    changing(function () {
      while (queue.length && performance.now() < end) apply(queue.shift());
    });
    if (queue.length) timer = requestIdleCallback(step, {timeout: WAIT});
  }

  function finish() {
    if (!queue.length) return;
    var all = queue;
    queue = [];
    changing(function () { all.forEach(apply); });
  }
  // A reader's press or key may start a selection, which marking a part would undo: the
  // waiting marks are made first.
  document.addEventListener('mousedown', finish, true);
  document.addEventListener('keydown', finish, true);

  // The content of e as runs of sibling nodes with their markup, so that a long article is
  // read and changed part by part: parts, written elements and what holds them are opened,
  // every other node belongs to the run of its siblings.
  var ESCAPED = {'&': '&amp;', '<': '&lt;', '>': '&gt;', '\u00a0': '&nbsp;'};
  function serialize(n) {
    if (n.nodeType === 1) return n.outerHTML;
    if (n.nodeType === 3) return n.data.replace(/[&<>\u00a0]/g, function (c) { return ESCAPED[c]; });
    if (n.nodeType === 8) return '<!--' + n.data + '-->';
    return '';
  }
  function runs(e) {
    finish();
    var opened = new Set();
    function open(n) {
      for (; n && n !== e && !opened.has(n); n = n.parentNode) opened.add(n);
    }
    e.querySelectorAll(PART).forEach(open);
    records.forEach(function (r) { if (e.contains(r.el)) open(r.el); });
    var out = [];
    (function visit(parent) {
      var first = null, last = null;
      function close() {
        if (!first) return;
        var whole = first === parent.firstChild && last === parent.lastChild, markup = '';
        if (whole) markup = parent.innerHTML;
        else for (var n = first; ; n = n.nextSibling) { markup += serialize(n); if (n === last) break; }
        out.push({parent: parent, first: first, last: last, whole: whole, markup: markup});
        first = last = null;
      }
      for (var n = parent.firstChild; n; n = n.nextSibling) {
        if (opened.has(n)) { close(); visit(n); continue; }
        if (!first) first = n;
        last = n;
      }
      close();
    })(e);
    return out;
  }

  // Replaces a run by markup, parsed where the run stands; undone by restore. A whole part is
  // replaced by a new part, in one change of the document.
  function replace(run, markup) {
    var swap;
    if (run.whole && run.parent.localName === PART) {
      var part = run.parent.cloneNode(false);
      part.innerHTML = markup;
      run.parent.parentNode.replaceChild(part, run.parent);
      swap = {first: part, last: part, old: run.parent};
    } else {
      range.setStartBefore(run.first);
      range.setEndAfter(run.last);
      var made = range.createContextualFragment(markup);
      var first = made.firstChild, last = made.lastChild;
      if (!first) return;
      var old = range.extractContents();
      range.insertNode(made);
      range.collapse();
      swap = {first: first, last: last, old: old};
    }
    records.forEach(function (r) {
      if (!r.dirty && r.el.contains(swap.first)) r.swaps.push(swap);
    });
  }

  function markupOf(e) {
    finish();
    var s = e.innerHTML;
    return s.indexOf(PART) < 0 ? s : s.replace(STRIP, '');
  }

  return {write: write, restore: restore, change: change, runs: runs, replace: replace,
          later: later, finish: finish, waiting: function () { return queue.length; },
          markup: markupOf, text: text, layOutWhole: layOutWhole,
          leaveSelection: leaveSelection};
})();
