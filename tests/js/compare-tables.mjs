// SPDX-License-Identifier: GPL-3.0-or-later
// Reads every user table of every Access file in the given folders with mdb-reader (a reader
// independent of ours) and with kavresh-query, and compares them row by row, value by value.
// Usage: node compare-tables.mjs KAVRESH_QUERY FOLDER...
// Prints one line a table and a summary; exits 1 when a file or a table that mdb-reader reads
// is refused by ours, or any value differs.
import { execFileSync } from "node:child_process";
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import MDBReader from "mdb-reader";

process.env.TZ = "UTC"; // mdb-reader shows an extended date's year in local time

const [query, ...folders] = process.argv.slice(2);
if (!query || folders.length === 0) {
    console.error("usage: node compare-tables.mjs KAVRESH_QUERY FOLDER...");
    process.exit(2);
}

const pad = (n, width = 2) => String(n).padStart(width, "0");

// "YYYY-MM-DD HH:MM:SS", to the nearest second, as ours writes a date and time. mdb-reader takes
// the stored number of days as a plain distance from 1899-12-30, but before that day Access counts
// the fraction forward as the time of day (-1.25 is 1899-12-29 06:00, not 12-28 18:00): the
// number is taken back from its date and read as Access does.
function dateText(date) {
    const days = date.getTime() / 86400000 + 25569;
    const whole = Math.trunc(days);
    const seconds = (whole - 25569) * 86400 + Math.round(Math.abs(days - whole) * 86400);
    // Rounding never carries the last second Access stores into a year 10000.
    const d = new Date(Math.min(seconds, 253402300799) * 1000);
    return `${pad(d.getUTCFullYear(), 4)}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ` +
        `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}`;
}

// A Single as its shortest decimal form (0.1, not 0.10000000149011612), as ours gives it.
function shortestSingle(value) {
    for (let digits = 1; digits < 9; ++digits) {
        const shortest = Number(value.toPrecision(digits));
        if (Math.fround(shortest) === value)
            return shortest;
    }
    return Number(value.toPrecision(9));
}

// mdb-reader's value in the form ours gives it in JSON, or undefined when it is not compared.
function expected(value, type) {
    if (value === null || value === undefined)
        return null;
    switch (type) {
    case "boolean":
        return value ? 1 : 0;
    case "bigint":
        return Number(value);
    case "currency":
    case "numeric":
        return value; // exact decimal text, both
    case "float":
        return shortestSingle(value);
    case "datetime":
        return dateText(value);
    case "datetimextended":
        // mdb-reader: "YYYY.MM.DD HH:MM:SS.nnnnnnnnn"; ours: "YYYY-MM-DD HH:MM:SS.nnnnnnn".
        return value.replace(/^(\d+)\.(\d\d)\.(\d\d)/, "$1-$2-$3").replace(/(\.\d{7})\d*$/, "$1");
    case "binary":
    case "ole":
        return Buffer.from(value).toString("base64");
    case "repid":
        return value.toLowerCase();
    case "complex":
        return undefined; // attachments and multi-values: ours keeps the stored key
    default:
        return value;
    }
}

function actual(value, type) {
    if (value === null)
        return null;
    if (type === "repid" && typeof value === "string")
        return value.replace(/^\{|\}$/g, "").toLowerCase();
    return value;
}

function runQuery(file, statement) {
    try {
        const out = execFileSync(query, [file, statement], {
            encoding: "utf8", maxBuffer: 1 << 30, stdio: ["ignore", "pipe", "pipe"],
        });
        return { rows: out.split("\n").filter((l) => l.length > 0).map((l) => JSON.parse(l)) };
    } catch (e) {
        return { error: (e.stderr || e.message).toString().trim() };
    }
}

const quote = (name) => `"${name.replaceAll('"', '""')}"`;
const count = { equal: 0, differing: 0, refused: 0, unjudged: 0, files: 0, filesRefused: 0 };
const problems = [];

for (const folder of folders) {
    const files = readdirSync(folder).filter((f) => /\.(mdb|accdb)$/i.test(f)).sort();
    for (const name of files) {
        const file = join(folder, name);
        count.files += 1;
        let reader;
        try {
            reader = new MDBReader(readFileSync(file));
        } catch (e) {
            reader = null;
            console.log(`${name}: mdb-reader cannot read it (${e.message})`);
        }
        // Every file must open, whatever mdb-reader makes of it.
        const opened = runQuery(file, "select 1 as one");
        if (opened.error) {
            count.filesRefused += 1;
            count.refused += reader ? reader.getTableNames().length : 0;
            problems.push(`${name}: the file is refused: ${opened.error}`);
            console.log(`${name}: REFUSED ${opened.error}`);
            continue;
        }
        for (const table of reader ? reader.getTableNames() : []) {
            let columns, rows;
            try {
                const t = reader.getTable(table);
                columns = t.getColumns();
                rows = t.getData();
            } catch (e) {
                count.unjudged += 1;
                console.log(`${name} ${table}: not judged, mdb-reader fails (${e.message})`);
                continue;
            }
            const ours = runQuery(file, `select * from ${quote(table)}`);
            if (ours.error) {
                count.refused += 1;
                problems.push(`${name} ${table}: refused: ${ours.error}`);
                console.log(`${name} ${table}: REFUSED ${ours.error}`);
                continue;
            }
            const compared = columns.filter((c) => c.type !== "complex");
            const key = (cells) => JSON.stringify(cells);
            const want = rows.map((r) => key(compared.map((c) => expected(r[c.name], c.type))))
                .sort();
            const got = ours.rows.map((r) => key(compared.map((c) => actual(r[c.name], c.type))))
                .sort();
            const names = columns.map((c) => c.name).join(",");
            const ourNames = ours.rows.length > 0 ? Object.keys(ours.rows[0]).join(",") : names;
            let difference = null;
            if (ourNames !== names)
                difference = `columns ${ourNames} for ${names}`;
            else if (got.length !== want.length)
                difference = `${got.length} rows for ${want.length}`;
            else
                for (let i = 0; i < want.length && !difference; ++i)
                    if (got[i] !== want[i])
                        difference = `row ${got[i]} for ${want[i]}`;
            if (difference) {
                count.differing += 1;
                problems.push(`${name} ${table}: ${difference}`);
                console.log(`${name} ${table}: DIFFERS ${difference.slice(0, 600)}`);
            } else {
                count.equal += 1;
                console.log(`${name} ${table}: equal, ${want.length} rows`);
            }
        }
    }
}

console.log(`files ${count.files} (refused ${count.filesRefused}); tables equal ${count.equal}, ` +
    `differing ${count.differing}, refused ${count.refused}, not judged ${count.unjudged}`);
if (problems.length > 0) {
    console.log("problems:\n" + problems.join("\n"));
    process.exit(1);
}
