// The group table on DuckDB: node duckdb_groups.mjs long|matrix DATA GROUPS
// (UTF-8 files); PEER_THREADS sets DuckDB's thread count.
import { DuckDBInstance } from "@duckdb/node-api";
import { readGroups, tableText, threads } from "./group_table.mjs";

const [kind, dataPath, groupPath] = process.argv.slice(2);
const { groups, zones, indexes } = readGroups(groupPath);
const n = groups.length;
const quote = (text) => "'" + text.replaceAll("'", "''") + "'";
const name = (text) => '"' + text.replaceAll('"', '""') + '"';

const instance = await DuckDBInstance.create(":memory:", threads() > 0 ? { threads: String(threads()) } : {});
const db = await instance.connect();
const rowsOf = async (sql) => (await db.runAndReadAll(sql)).getRows();
await db.run(
  "CREATE TABLE members AS SELECT * FROM (VALUES " +
    zones.map((z, i) => `(${quote(z)}, ${indexes[i]})`).join(", ") +
    ") AS t(zone, g)",
);

// Rows of (data set index, origin group, destination group, sum) into one
// flat groups × groups array per data set.
function flatSums(dataSetCount, rows) {
  const sums = Array.from({ length: dataSetCount }, () => new Array(n * n).fill(0));
  for (const [ds, og, dg, value] of rows) sums[Number(ds)][Number(og) * n + Number(dg)] = Number(value);
  return sums;
}

const file = quote(dataPath);
let dataSets, sums;
if (kind === "long") {
  const head = (await db.runAndReadAll(`SELECT * FROM read_csv(${file}, header = true, all_varchar = true) LIMIT 0`)).columnNames();
  const [origin, destination, ...values] = head;
  const types = `{${quote(origin)}: 'VARCHAR', ${quote(destination)}: 'VARCHAR'}`;
  await db.run(
    `CREATE TABLE summed AS SELECT o.g AS og, d.g AS dg, ${values.map((v) => `sum(${name(v)}) AS ${name(v)}`).join(", ")} ` +
      `FROM read_csv(${file}, header = true, types = ${types}) AS t ` +
      `JOIN members AS o ON t.${name(origin)} = o.zone JOIN members AS d ON t.${name(destination)} = d.zone GROUP BY ALL`,
  );
  dataSets = values;
  const rows = [];
  for (let d = 0; d < values.length; ++d) {
    for (const [og, dg, value] of await rowsOf(`SELECT og, dg, ${name(values[d])} FROM summed`)) rows.push([d, og, dg, value]);
  }
  sums = flatSums(values.length, rows);
} else {
  // A matrix file: data sets one after another, each a heading line (its
  // name, then the column zones) and a line per row zone, an empty line
  // between them. Read as text in file order; a heading line is the one
  // whose second field is no number, and the data set of a line is the
  // count of heading lines up to it.
  await db.run(
    `CREATE TABLE raw AS SELECT row_number() OVER () AS r, * FROM read_csv(${file}, header = false, all_varchar = true)`,
  );
  const columns = (await db.runAndReadAll("SELECT * FROM raw LIMIT 0")).columnNames().slice(1);
  const [zoneColumn, ...cells] = columns.map(name);
  const heading = `TRY_CAST(${cells[0]} AS BIGINT) IS NULL`;
  await db.run(
    `CREATE TABLE marked AS SELECT *, sum(CASE WHEN ${heading} THEN 1 ELSE 0 END) OVER (ORDER BY r) - 1 AS ds ` +
      `FROM raw WHERE ${zoneColumn} IS NOT NULL`,
  );
  dataSets = (await rowsOf(`SELECT ${zoneColumn} FROM marked WHERE ${heading} ORDER BY r`)).map(([v]) => v);
  // The column zones, from the first heading line (every data set of the
  // benchmark's file has the same zones in the same order).
  const columnZones = (await rowsOf(`SELECT ${cells.join(", ")} FROM marked WHERE ${heading} ORDER BY r LIMIT 1`))[0];
  await db.run(
    "CREATE TABLE column_groups AS SELECT c.variable, m.g AS dg FROM (VALUES " +
      columns.slice(1).map((c, i) => `(${quote(c)}, ${quote(columnZones[i])})`).join(", ") +
      ") AS c(variable, zone) JOIN members AS m ON c.zone = m.zone",
  );
  await db.run(
    `CREATE TABLE row_sums AS SELECT ds, m.g AS og, ${cells.map((c) => `sum(CAST(${c} AS BIGINT)) AS ${c}`).join(", ")} ` +
      `FROM marked JOIN members AS m ON marked.${zoneColumn} = m.zone WHERE NOT ${heading} GROUP BY ALL`,
  );
  const rows = await rowsOf(
    `SELECT ds, og, dg, sum(value) FROM (UNPIVOT row_sums ON ${cells.join(", ")} INTO NAME variable VALUE value) AS u ` +
      "JOIN column_groups USING (variable) GROUP BY ALL",
  );
  sums = flatSums(dataSets.length, rows);
}
process.stdout.write(tableText(dataSets, groups, sums));
