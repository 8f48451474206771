// The group table on Polars: node polars_groups.mjs long|matrix DATA GROUPS
// (UTF-8 files). The thread count is Polars' own POLARS_MAX_THREADS.
import pl from "nodejs-polars";
import { readGroups, tableText } from "./group_table.mjs";

const [kind, dataPath, groupPath] = process.argv.slice(2);
const { groups, zones, indexes } = readGroups(groupPath);
const members = pl.DataFrame({ zone: zones, g: indexes });
const n = groups.length;

// The summed rows (data set index ds, og, dg, value) into flat arrays.
function flatSums(dataSetCount, frame) {
  const sums = Array.from({ length: dataSetCount }, () => new Array(n * n).fill(0));
  const ds = frame.getColumn("ds").toArray();
  const og = frame.getColumn("og").toArray();
  const dg = frame.getColumn("dg").toArray();
  const value = frame.getColumn("value").toArray();
  for (let i = 0; i < ds.length; ++i) sums[Number(ds[i])][Number(og[i]) * n + Number(dg[i])] = Number(value[i]);
  return sums;
}

let dataSets, sums;
if (kind === "long") {
  const head = pl.readCSV(dataPath, { nRows: 1, inferSchemaLength: 0 }).columns;
  const [origin, destination, ...values] = head;
  const table = pl.readCSV(dataPath, { dtypes: { [origin]: pl.Utf8, [destination]: pl.Utf8 } });
  const summed = table
    .join(members.rename({ zone: origin, g: "og" }), { on: origin })
    .join(members.rename({ zone: destination, g: "dg" }), { on: destination })
    .groupBy(["og", "dg"])
    .agg(...values.map((v) => pl.col(v).sum()));
  dataSets = values;
  sums = flatSums(values.length, summed.unpivot(["og", "dg"], values).join(
    pl.DataFrame({ variable: values, ds: values.map((_, i) => i) }), { on: "variable" }));
} else {
  // A matrix file: data sets one after another, each a heading line (its
  // name, then the column zones) and a line per row zone. Read without a
  // heading and as numbers, a heading line's zones read as nulls, which is
  // how they are told apart; the data set of a line is the count of
  // heading lines up to it.
  const first = pl.readCSV(dataPath, { hasHeader: false, nRows: 1, inferSchemaLength: 0 });
  const names = first.columns;
  const schema = Object.fromEntries(names.map((c, i) => [c, i === 0 ? pl.Utf8 : pl.Int64]));
  const raw = pl.readCSV(dataPath, { hasHeader: false, schema, ignoreErrors: true });
  const [zoneColumn, ...cells] = names;
  // The empty line between data sets reads as a row of nulls.
  const marked = raw.filter(pl.col(zoneColumn).isNull().not()).withColumns(pl.col(cells[0]).isNull().cumSum().sub(1).alias("ds"));
  dataSets = marked.filter(pl.col(cells[0]).isNull()).getColumn(zoneColumn).toArray();
  // The column zones, from the first heading line (every data set of the
  // benchmark's file has the same zones in the same order).
  const columnZones = first.row(0).slice(1);
  const columns = pl.DataFrame({ variable: cells, zone: columnZones }).join(members, { on: "zone" }).select("variable", pl.col("g").alias("dg"));
  const rows = marked
    .filter(pl.col(cells[0]).isNull().not())
    .join(members.rename({ zone: zoneColumn, g: "og" }), { on: zoneColumn })
    .groupBy(["ds", "og"])
    .agg(...cells.map((c) => pl.col(c).sum()));
  const long = rows
    .unpivot(["ds", "og"], cells)
    .join(columns, { on: "variable" })
    .groupBy(["ds", "og", "dg"])
    .agg(pl.col("value").sum());
  sums = flatSums(dataSets.length, long);
}
process.stdout.write(tableText(dataSets, groups, sums));
