// What the two peers share: the group file, read by hand (it is small and
// the same for both), and the group table written as `corvane-report
// matrix` writes it, so that the answers compare byte for byte.
import { readFileSync } from "node:fs";

// The groups (heading order) and every (zone, group index) pair of a group
// file in UTF-8: a zone column, then one column per group, "1" for a member.
export function readGroups(path) {
  const lines = readFileSync(path, "utf8").split(/\r?\n/).filter((line) => line !== "");
  const groups = lines[0].split(",").slice(1);
  const zones = [];
  const indexes = [];
  for (const line of lines.slice(1)) {
    const fields = line.split(",");
    for (let g = 1; g < fields.length; ++g) {
      if (fields[g] !== "") {
        zones.push(fields[0]);
        indexes.push(g - 1);
      }
    }
  }
  return { groups, zones, indexes };
}

// The tables' text: per data set a heading line, one line per group with
// its total, a 計 line, CR LF; an empty line between data sets. `sums`
// gives, for each data set in order, a flat groups × groups array.
export function tableText(dataSets, groups, sums) {
  const n = groups.length;
  const tables = dataSets.map((name, d) => {
    const cells = sums[d];
    const rows = [];
    const columnTotals = new Array(n + 1).fill(0);
    for (let r = 0; r < n; ++r) {
      const row = Array.from({ length: n }, (_, c) => cells[r * n + c]);
      row.push(row.reduce((a, b) => a + b, 0));
      row.forEach((v, c) => (columnTotals[c] += v));
      rows.push(groups[r] + "\t" + row.join("\t"));
    }
    rows.push("計\t" + columnTotals.join("\t"));
    return [name, ...groups, "計"].join("\t") + "\r\n" + rows.join("\r\n") + "\r\n";
  });
  return tables.join("\r\n");
}

// The thread count the benchmark asks for, 0 for the peer's default.
export function threads() {
  return Number(process.env.PEER_THREADS || 0);
}
