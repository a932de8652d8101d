#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Damaged-archive runs: mutates archives and reads each through kavresh-query.

    scripts/mutate-archives.py --query build/bin/kavresh-query --count 10000 BASE.mdb...
    scripts/mutate-archives.py --make-bases DIR --builder build/bin/kavresh-build-archive

Each mutation (bit flips, byte runs, truncations, zeroed and swapped pages, header, table
definition, row table, memo header and long-value pointer fields) is written to a file and read
with kavresh-query under a time and memory limit. Each result is one of:

  error        the archive was refused with the damaged-file message (or "not an Access database")
  same         the same rows as the undamaged archive
  value        different rows, but only stored value bytes (or names) were changed, or the
               structure bytes changed alone give the same rows; or the table is missing after
               a change to the list of tables' rows (renamed, or no longer a table): expected,
               since Jet keeps no checksums
  shift        different rows after the offset between two adjacent texts of a row, or the end
               of its last text, moved and stayed in order: the boundary between the two values
               moves, or the last text ends sooner (Access itself may leave bytes after it),
               which nothing in the file can tell from text that was written so; expected
  structure    different rows after a change to the file's structure: a finding
  crash        the query tool or the reading helper died of a signal: a finding
  hang         the run passed its time limit: a finding
  slow         it took more than 3 times the undamaged archive's CPU time (and 0.5 s): a finding
  memory       the loading process's peak memory passed 4 times the file's size plus a fixed
               32 MB (the program's own memory, about 10 MB): a finding
  other        any other exit: a finding

With --encoded each damaged file is read as an encoded copy (Access's "Encode Database"): the
damage is made to the plain bytes, which the byte map describes, and the file then encoded, so
that a changed byte stays a changed byte of the same page once decoded.

Exits non-zero when there is a finding. The byte map that tells value bytes from structure
reads archives as our writer lays them out (Jet 4, 4 KB pages, the table Kavresh).
"""

import argparse
import concurrent.futures
import importlib.util
import json
import os
import random
import resource
import struct
import subprocess
import sys
import tempfile
import threading
import time

PAGE = 4096
STATEMENT = "select * from Kavresh order by Id"
MARGIN = 32 << 20
FINDINGS = ("structure", "crash", "hang", "slow", "memory", "other")


def u16(b, at):
    return struct.unpack_from("<H", b, at)[0]


def u32(b, at):
    return struct.unpack_from("<I", b, at)[0]


class ByteMap:
    """Which bytes of an archive are stored values (V), free space (F), the offset between two
    adjacent texts or at the end of the last one (B), a row of the list of tables (C) or other
    structure (S)."""

    def __init__(self, data):
        self.kind = bytearray(b"S" * len(data))
        pages = len(data) // PAGE
        lval_single = []  # (page, row) of one-row long values
        lval_chain = []   # first (page, row) of chains
        for p in range(pages):
            base = p * PAGE
            if data[base] == 2 and data[base + 1] == 1:
                self._definition(data, base)
            elif data[base] == 1 and data[base + 1] == 1 and p > 1:
                rows = self._row_spans(data, base)
                if rows:
                    first = min(start for start, _ in rows)
                    table_end = base + 14 + 2 * len(rows)
                    self._mark(table_end, first, b"F")
                if data[base + 4:base + 8] == b"LVAL":
                    continue
                if u32(data, base + 4) == 2:  # rows of the list of tables
                    for start, end in rows:
                        self._mark(start, end, b"C")
                    continue
                for start, end in rows:
                    self._row(data, start, end, lval_single, lval_chain)
        for page, row in lval_single:
            span = self._lval_row(data, page, row)
            if span:
                self._mark(span[0], span[1], b"V")
        for page, row in lval_chain:
            seen = set()
            while (page, row) not in seen:
                seen.add((page, row))
                span = self._lval_row(data, page, row)
                if not span or span[1] - span[0] < 4:
                    break
                self._mark(span[0] + 4, span[1], b"V")
                pointer = u32(data, span[0])
                if pointer == 0:
                    break
                page, row = pointer >> 8, pointer & 0xFF

    def _mark(self, start, end, kind):
        start = max(start, 0)
        end = min(end, len(self.kind))
        if start < end:
            self.kind[start:end] = kind * (end - start)

    @staticmethod
    def _row_spans(data, base):
        count = u16(data, base + 12)
        if 14 + 2 * count > PAGE:
            return []
        spans = []
        end = base + PAGE
        for i in range(count):
            start = base + (u16(data, base + 14 + 2 * i) & 0x1FFF)
            if start >= end or start < base:
                return []
            spans.append((start, end))
            end = start
        return spans

    def _lval_row(self, data, page, row):
        base = page * PAGE
        if base + PAGE > len(data) or data[base + 4:base + 8] != b"LVAL":
            return None
        spans = self._row_spans(data, base)
        return spans[row] if row < len(spans) else None

    def _definition(self, data, base):
        # Column names: after the 25-byte descriptors (no indexes in our files), each a u16
        # length and UTF-16 text. Names are data as far as the reader can tell.
        columns = u16(data, base + 45)
        at = base + 63 + 25 * columns
        for _ in range(columns):
            if at + 2 > base + PAGE:
                return
            length = u16(data, at)
            self._mark(at + 2, min(at + 2 + length, base + PAGE), b"V")
            at += 2 + length
        self._mark(at + 2, base + PAGE, b"F")  # after the closing FF FF: unused

    def _row(self, data, start, end, lval_single, lval_chain):
        size = end - start
        if size < 6:
            return
        columns = u16(data, start)
        mask = (columns + 7) // 8
        if columns != 7 or size < 2 + mask + 2:
            return  # the catalogue's rows and anything unexpected stay structure
        var_count = u16(data, end - mask - 2)
        if var_count != 5 or size < mask + 2 + 2 * 6 + 4:
            return
        self._mark(start + 2, start + 6, b"V")  # Id, No1
        self._mark(end - mask, end, b"V")       # null bits are values for fixed columns
        offsets = [u16(data, end - mask - 4 - 2 * i) for i in range(6)]
        # Authr | Titr_Asli, Page | Season, and the end of Season: Access itself may leave bytes
        # between the last value's end and the row's offsets, so a shorter last text is one
        # written so as far as the file can tell.
        for i in (1, 4, 5):
            self._mark(end - mask - 4 - 2 * i, end - mask - 2 - 2 * i, b"B")
        for i in range(5):
            a, b = start + offsets[i], start + offsets[i + 1]
            if not start <= a <= b <= end:
                return
            if i == 2 and b - a >= 12:  # Matn: a 12-byte header, then inline text
                word = u32(data, a)
                pointer = u32(data, a + 4)
                if word & 0x80000000:
                    self._mark(a + 12, b, b"V")
                elif word & 0x40000000:
                    lval_single.append((pointer >> 8, pointer & 0xFF))
                else:
                    lval_chain.append((pointer >> 8, pointer & 0xFF))
            elif i != 2:
                self._mark(a, b, b"V")

    def only_values(self, changed, kinds=b"VF"):
        return all(self.kind[i] in kinds for i in changed if i < len(self.kind))


class Mutator:
    def __init__(self, data, rng):
        self.data = data
        self.rng = rng
        self.pages = len(data) // PAGE
        self.kinds = [
            (20, self.bit_flips), (10, self.byte_run), (6, self.truncate), (6, self.zero_page),
            (6, self.swap_pages), (5, self.header_field), (12, self.definition_field),
            (12, self.row_table_entry), (12, self.memo_header), (8, self.lval_pointer),
            (5, self.page_header),
        ]
        self.total = sum(w for w, _ in self.kinds)
        self.data_pages = [p for p in range(2, self.pages)
                           if data[p * PAGE] == 1 and data[p * PAGE + 4:p * PAGE + 8] != b"LVAL"]
        self.lval_pages = [p for p in range(2, self.pages)
                           if data[p * PAGE + 4:p * PAGE + 8] == b"LVAL"]
        self.definition_pages = [p for p in range(self.pages) if data[p * PAGE] == 2]

    def mutate(self):
        pick = self.rng.randrange(self.total)
        for weight, kind in self.kinds:
            if pick < weight:
                return kind()
            pick -= weight
        raise AssertionError

    def _set(self, at, new):
        out = bytearray(self.data)
        changed = []
        for i, byte in enumerate(new):
            if at + i < len(out) and out[at + i] != byte:
                out[at + i] = byte
                changed.append(at + i)
        return out, changed

    def _random_int_field(self, at, size):
        old = int.from_bytes(self.data[at:at + size], "little")
        choice = self.rng.randrange(4)
        if choice == 0:
            new = old ^ (1 << self.rng.randrange(8 * size))
        elif choice == 1:
            new = (old + self.rng.choice([-2, -1, 1, 2, 8, -8])) % (1 << (8 * size))
        elif choice == 2:
            new = self.rng.choice([0, (1 << (8 * size)) - 1, 1 << (8 * size - 1)])
        else:
            new = self.rng.randrange(1 << (8 * size))
        return self._set(at, new.to_bytes(size, "little"))

    def bit_flips(self):
        out = bytearray(self.data)
        changed = set()
        for _ in range(self.rng.choice([1, 1, 1, 2, 4, 8])):
            at = self.rng.randrange(len(out))
            out[at] ^= 1 << self.rng.randrange(8)
            changed.add(at)
        return "bit flips", out, [i for i in changed if out[i] != self.data[i]]

    def byte_run(self):
        at = self.rng.randrange(len(self.data))
        length = self.rng.choice([2, 4, 16, 64, 512])
        fill = self.rng.choice([None, 0, 0xFF])
        run = bytes(self.rng.randrange(256) if fill is None else fill for _ in range(length))
        out, changed = self._set(at, run)
        return "byte run", out, changed

    def truncate(self):
        if self.rng.randrange(2):
            size = self.rng.randrange(1, self.pages) * PAGE
        else:
            size = self.rng.randrange(len(self.data))
        return "truncation", bytearray(self.data[:size]), list(range(size, len(self.data)))

    def zero_page(self):
        p = self.rng.randrange(self.pages)
        out, changed = self._set(p * PAGE, bytes(PAGE))
        return "zeroed page", out, changed

    def swap_pages(self):
        a, b = self.rng.sample(range(self.pages), 2) if self.pages > 1 else (0, 0)
        out = bytearray(self.data)
        out[a * PAGE:(a + 1) * PAGE], out[b * PAGE:(b + 1) * PAGE] = (
            self.data[b * PAGE:(b + 1) * PAGE], self.data[a * PAGE:(a + 1) * PAGE])
        return "swapped pages", out, [i for i in range(len(out)) if out[i] != self.data[i]]

    def header_field(self):
        at = self.rng.randrange(0x100)
        out, changed = self._set(at, bytes([self.rng.randrange(256)]))
        return "header field", out, changed

    def definition_field(self):
        p = self.rng.choice(self.definition_pages or [2])
        base = p * PAGE
        columns = u16(self.data, base + 45)
        fields = [(16, 4), (41, 2), (43, 2), (45, 2), (47, 4), (51, 4), (55, 4), (59, 4)]
        for c in range(columns):
            d = base + 63 + 25 * c
            fields += [(d - base, 1), (d + 5 - base, 2), (d + 7 - base, 2), (d + 9 - base, 2),
                       (d + 15 - base, 1), (d + 21 - base, 2), (d + 23 - base, 2)]
        offset, size = self.rng.choice(fields)
        out, changed = self._random_int_field(base + offset, size)
        return "definition field", out, changed

    def _row_entry(self, pages):
        p = self.rng.choice(pages)
        count = u16(self.data, p * PAGE + 12)
        return p, self.rng.randrange(count) if count else None

    def row_table_entry(self):
        p, row = self._row_entry(self.data_pages + self.lval_pages or [2])
        if row is None or self.rng.randrange(5) == 0:
            out, changed = self._random_int_field(p * PAGE + 12, 2)
        else:
            out, changed = self._random_int_field(p * PAGE + 14 + 2 * row, 2)
        return "row table", out, changed

    def _rows(self):
        rows = []
        for p in self.data_pages:
            rows += ByteMap._row_spans(self.data, p * PAGE)
        return rows

    def memo_header(self):
        rows = [r for r in self._rows() if r[1] - r[0] > 30 and u16(self.data, r[0]) == 7]
        if not rows:
            return self.bit_flips()
        start, end = self.rng.choice(rows)
        choice = self.rng.randrange(3)
        if choice == 0:  # the row's own layout: column count, offsets, variable count
            at = self.rng.choice([start] + [end - 1 - 2 - 2 * i for i in range(7)])
            out, changed = self._random_int_field(at, 2)
            return "row layout", out, changed
        offset = u16(self.data, end - 1 - 4 - 2 * 2)
        at = start + offset + self.rng.choice([0, 3, 4, 5])
        out, changed = self._random_int_field(at, 1 if choice == 1 else 2)
        return "memo header", out, changed

    def lval_pointer(self):
        if not self.lval_pages:
            return self.memo_header()
        p, row = self._row_entry(self.lval_pages)
        if row is None:
            return self.bit_flips()
        start = ByteMap._row_spans(self.data, p * PAGE)[row][0]
        out, changed = self._random_int_field(start, 4)
        return "long-value pointer", out, changed

    def page_header(self):
        p = self.rng.randrange(1, self.pages)
        offset, size = self.rng.choice([(0, 1), (1, 1), (2, 2), (4, 4), (8, 4), (12, 2)])
        out, changed = self._random_int_field(p * PAGE + offset, size)
        return "page header", out, changed


def run_query(query, path, timeout):
    env = dict(os.environ, KAVRESH_QUERY_PEAK_MEMORY="1", QT_QPA_PLATFORM="offscreen")

    def limits():
        memory = 8 << 30
        resource.setrlimit(resource.RLIMIT_AS, (memory, memory))
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))

    start = time.monotonic()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as errors:
        p = subprocess.Popen([query, path, STATEMENT], stdout=out, stderr=errors, env=env,
                             preexec_fn=limits)
        killed = []
        timer = threading.Timer(timeout, lambda: (killed.append(True), p.kill()))
        timer.start()
        # wait4 gives this run's own CPU time, the helper's included: on a busy machine wall
        # time says little.
        _, status, usage = os.wait4(p.pid, 0)
        timer.cancel()
        p.returncode = os.waitstatus_to_exitcode(status)
        seconds = time.monotonic() - start
        if killed:
            return {"status": "hang", "seconds": seconds}
        out.seek(0)
        errors.seek(0)
        out, err = out.read(), errors.read()
    cpu = usage.ru_utime + usage.ru_stime
    err = err.decode("utf-8", "replace")
    peak = 0
    for line in err.splitlines():
        if line.startswith("kavresh-query: peak memory"):
            peak = int(line.split()[3]) * 1024
    message = "\n".join(l for l in err.splitlines() if not l.startswith("kavresh-query: peak"))
    return {"code": p.returncode, "out": out, "err": message.strip(), "seconds": seconds,
            "cpu": cpu, "peak": peak}


def classify(result, base, byte_map, changed, size):
    if result.get("status") == "hang":
        return "hang"
    code, err = result["code"], result["err"]
    if code < 0 or "the reader crashed" in err:
        return "crash"
    if result["peak"] > 4 * size + MARGIN:
        return "memory"
    if result["cpu"] > max(3 * base["cpu"], 0.5):
        return "slow"
    if code == 1 and err.startswith("Cannot open the archive"):
        return "error"
    if code == 1 and err.startswith("Cannot run the statement") and byte_map.only_values(changed):
        return "value"  # a column's name changed: the statement names one the table lacks
    if (code == 1 and "no such table" in err and
            byte_map.only_values(changed, b"VFC")):
        return "value"  # the list of tables changed: the table is named otherwise, or no table
    if code != 0:
        return "other"
    if result["out"] == base["out"]:
        return "same"
    if byte_map.only_values(changed):
        return "value"
    return "shift" if byte_map.only_values(changed, b"VFB") else "structure"


def make_bases(folder, builder):
    """The long-memo and edge-value archives, written by our builder from article files."""
    os.makedirs(folder, exist_ok=True)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    corpus = os.path.join(root, "..", "shared", "corpus", "classical")
    text = ""
    for name in sorted(os.listdir(corpus)):
        if name.endswith(".txt"):
            with open(os.path.join(corpus, name), encoding="utf-8") as f:
                text += f.read()
    while len(text) < 400000:
        text += text

    def write(dirname, articles):
        src = os.path.join(folder, dirname)
        os.makedirs(src, exist_ok=True)
        for i, (header, body) in enumerate(articles):
            with open(os.path.join(src, "%04d.txt" % i), "w", encoding="utf-8") as f:
                f.write("".join("%s: %s\n" % kv for kv in header) + ("" if body is None
                                                                      else "\n" + body))
        out = os.path.join(folder, dirname + ".mdb")
        subprocess.run([builder, out, src], check=True, stdout=subprocess.DEVNULL)
        return out

    long_memos = [([("Id", i), ("Issue", i // 5 + 1), ("Title", "عنوان %d" % i),
                    ("Author", "نویسنده"), ("Page", i)], text[i * 997:i * 997 + 3000 + i * 4000])
                  for i in range(1, 41)]
    edge = [
        ([("Id", -32768), ("Issue", -32768), ("Title", "ک" * 100), ("Author", "ی" * 50),
          ("Page", "x" * 50), ("Season", "ز" * 100)], "ا" * 32),
        ([("Id", 32767), ("Issue", 32767), ("Title", "")], ""),
        ([("Id", 0), ("Title", "بی‌نویسنده")], None),
        ([("Id", 1), ("Issue", 0), ("Title", "inline edge"), ("Author", "")], "ب" * 33),
        ([("Id", 2), ("Issue", 1), ("Title", "one row")], "پ" * 2036),
        ([("Id", 3), ("Issue", 1), ("Title", "chunk edge")], "ت" * 2037),
        ([("Id", 4), ("Issue", 1), ("Title", "two chunks")], "ث" * 4072),
        ([("Id", 5), ("Issue", 2), ("Title", "emoji 😀"), ("Author", "ASCII author")],
         "mixed ASCII and فارسی 😀 text\r\nwith CR LF\n" * 40),
        ([("Id", 6), ("Issue", 2), ("Title", "latin")], "plain latin text " * 300),
    ] + [([("Id", 100 + i), ("Issue", 3), ("Title", "t%d" % i)],
          text[i * 50:i * 50 + (i * 37) % 200]) for i in range(60)]
    return [write("long-memos", long_memos), write("edge-values", edge)]


def load_encoder():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "encode-archive.py")
    spec = importlib.util.spec_from_file_location("encode_archive", path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("bases", nargs="*")
    parser.add_argument("--query", default="build/bin/kavresh-query")
    parser.add_argument("--count", type=int, default=300, help="mutations in all")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds a run may take")
    parser.add_argument("--keep", help="folder for the files of findings")
    parser.add_argument("--make-bases", metavar="DIR")
    parser.add_argument("--builder", default="build/bin/kavresh-build-archive")
    parser.add_argument("--json", help="write the figures here")
    parser.add_argument("--encoded", action="store_true", help="read encoded copies")
    args = parser.parse_args()
    encoder = load_encoder() if args.encoded else None

    def written(data):
        """The bytes as the file read gets them: encoded when asked, if still a Jet 3/4 file."""
        if not encoder:
            return data
        try:
            return encoder.encode(data, 0x5EC2E7)
        except ValueError:
            return data  # a damaged header that no longer says Jet 3 or 4

    bases = list(args.bases)
    if args.make_bases:
        bases += make_bases(args.make_bases, args.builder)
    if not bases:
        parser.error("no base archive")

    work = tempfile.mkdtemp(prefix="kavresh-mutate-")
    rng = random.Random(args.seed)
    plan = []
    infos = {}
    for path in bases:
        with open(path, "rb") as f:
            data = f.read()
        read_path = path
        if encoder:
            read_path = os.path.join(work, "base-" + os.path.basename(path))
            with open(read_path, "wb") as f:
                f.write(written(data))
        runs = [run_query(args.query, read_path, args.timeout) for _ in range(3)]
        if any(r.get("code") != 0 for r in runs):
            sys.exit("the undamaged archive %s does not load: %s" % (path, runs[0].get("err")))
        infos[path] = {"out": runs[0]["out"], "cpu": sorted(r["cpu"] for r in runs)[1],
                       "peak": max(r["peak"] for r in runs), "size": len(data)}
        mutator = Mutator(data, random.Random(rng.randrange(1 << 30)))
        byte_map = ByteMap(data)
        for _ in range(args.count // len(bases)):
            plan.append((path, mutator, byte_map))

    counts = {}
    by_kind = {}
    findings = []
    worst = {"cpu_ratio": 0.0, "seconds": 0.0, "peak_minus_4x_size_mb": 0.0, "peak_mb": 0.0}

    def one(index, path, mutator, byte_map):
        kind, data, changed = mutator.mutate()
        file = os.path.join(work, "m%d.mdb" % index)
        with open(file, "wb") as f:
            f.write(written(data))
        result = run_query(args.query, file, args.timeout)
        base = infos[path]
        verdict = classify(result, base, byte_map, changed, len(data))
        if verdict in ("structure", "other") and len(data) == len(mutator.data):
            # Several bytes changed, values or text boundaries among them: do the structure
            # bytes alone change the rows (or give the error)?
            for kinds, explained in ((b"VF", "value"), (b"VFB", "shift")):
                alone = bytearray(mutator.data)
                for i in changed:
                    if byte_map.kind[i] not in kinds:
                        alone[i] = data[i]
                with open(file, "wb") as f:
                    f.write(written(bytes(alone)))
                if classify(run_query(args.query, file, args.timeout), base, byte_map, changed,
                            len(data)) == "same":
                    verdict = explained
                    break
            with open(file, "wb") as f:
                f.write(written(data))
        if verdict in FINDINGS and args.keep:
            os.makedirs(args.keep, exist_ok=True)
            os.replace(file, os.path.join(args.keep, "%s-%d.mdb" % (verdict, index)))
        else:
            os.unlink(file)
        # The rows are compared by now; holding them for every run would take gigabytes.
        result.pop("out", None)
        return index, path, kind, verdict, result, len(data)

    started = time.monotonic()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(one, i, *entry) for i, entry in enumerate(plan)]
        for future in concurrent.futures.as_completed(futures):
            index, path, kind, verdict, result, size = future.result()
            counts[verdict] = counts.get(verdict, 0) + 1
            by_kind.setdefault(kind, {}).setdefault(verdict, 0)
            by_kind[kind][verdict] += 1
            base = infos[path]
            if "cpu" in result and base["cpu"] > 0:
                worst["cpu_ratio"] = max(worst["cpu_ratio"], result["cpu"] / base["cpu"])
                worst["seconds"] = max(worst["seconds"], result["seconds"])
            if result.get("peak"):
                worst["peak_minus_4x_size_mb"] = max(worst["peak_minus_4x_size_mb"],
                                                     (result["peak"] - 4 * size) / 2**20)
                worst["peak_mb"] = max(worst["peak_mb"], result["peak"] / 2**20)
            if verdict in FINDINGS:
                findings.append({"index": index, "base": os.path.basename(path), "kind": kind,
                                 "verdict": verdict, "message": result.get("err", "")[:300]})
    for name in os.listdir(work):
        if name.startswith("base-"):
            os.unlink(os.path.join(work, name))
    os.rmdir(work) if not os.listdir(work) else None

    report = {
        "mutations": len(plan), "bases": {os.path.basename(p): {k: v for k, v in i.items()
                                                                  if k != "out"}
                                          for p, i in infos.items()},
        "results": counts, "by_mutation": by_kind, "worst": worst, "findings": findings,
        "seconds": round(time.monotonic() - started, 1),
    }
    text = json.dumps(report, indent=1, ensure_ascii=False)
    if args.json:
        with open(args.json, "w") as f:
            f.write(text)
    print(json.dumps({k: report[k] for k in ("mutations", "results", "worst", "seconds")}))
    for finding in findings[:20]:
        print("finding:", json.dumps(finding, ensure_ascii=False))
    return 1 if findings else 0


if __name__ == "__main__":
    sys.exit(main())
