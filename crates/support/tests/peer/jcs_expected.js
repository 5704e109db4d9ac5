// Writes the RFC 8785 canonical text of each JSON line of the file named
// on the command line, one line each: JSON.stringify with the members of
// every object sorted by their keys (UTF-16 code units), which is what the
// scheme defines. Used to make tests/data/jcs_expected.txt:
//   node tests/peer/jcs_expected.js tests/data/jcs_cases.txt > tests/data/jcs_expected.txt
'use strict';
const fs = require('fs');
function sorted(v) {
  if (Array.isArray(v)) return v.map(sorted);
  if (v !== null && typeof v === 'object') {
    const out = {};
    for (const k of Object.keys(v).sort()) out[k] = sorted(v[k]);
    return out;
  }
  return v;
}
for (const line of fs.readFileSync(process.argv[2], 'utf8').split('\n')) {
  if (line.trim() === '') continue;
  process.stdout.write(JSON.stringify(sorted(JSON.parse(line))) + '\n');
}
