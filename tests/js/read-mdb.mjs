// SPDX-License-Identifier: GPL-3.0-or-later
// Prints one table of an .mdb file as JSON, read with mdb-reader (a reader independent of
// mdbtools): {"tables": [...], "rowCount": n, "columns": [{name, type, size}], "rows": [...]}.
// Usage: node read-mdb.mjs FILE [TABLE]   (TABLE defaults to Kavresh)
import { readFileSync } from "node:fs";
import MDBReader from "mdb-reader";

const [file, tableName = "Kavresh"] = process.argv.slice(2);
if (!file) {
    console.error("usage: node read-mdb.mjs FILE [TABLE]");
    process.exit(2);
}
try {
    const reader = new MDBReader(readFileSync(file));
    const table = reader.getTable(tableName);
    const result = {
        tables: reader.getTableNames(),
        rowCount: table.rowCount,
        columns: table.getColumns().map(({ name, type, size }) => ({ name, type, size })),
        rows: table.getData(),
    };
    process.stdout.write(JSON.stringify(result) + "\n");
} catch (e) {
    console.error(`read-mdb: ${e.message}`);
    process.exit(1);
}
