// Reads each tag shape (lines "read HEX" or "none HEX" on stdin) as parse5 builds it,
// decoded as windows-1252 and as Shift_JIS: the page's last body tag, given an
// attribute of its own right after its name, must show on the body element exactly
// for the shapes marked "read". Exit 1 when one does not.
'use strict';
const { parse } = require('parse5');

function lastBodyTagRead(bytes, encoding) {
  const text = bytes.toString('latin1');
  const at = text.toLowerCase().lastIndexOf('<body') + 5;
  const probed = Buffer.concat([bytes.subarray(0, at), Buffer.from(' data-shape-probe'), bytes.subarray(at)]);
  const html = parse(new TextDecoder(encoding).decode(probed)).childNodes.find((n) => n.nodeName === 'html');
  const body = html.childNodes.find((n) => n.nodeName === 'body');
  return body.attrs.some((a) => a.name === 'data-shape-probe');
}

let failed = 0, count = 0;
for (const line of require('fs').readFileSync(0, 'utf8').split('\n').filter(Boolean)) {
  const [shape, hex] = line.split(' ');
  const bytes = Buffer.from(hex, 'hex');
  for (const encoding of ['windows-1252', 'shift_jis']) {
    ++count;
    if (lastBodyTagRead(bytes, encoding) !== (shape === 'read')) {
      ++failed;
      console.log(`${encoding}: ${JSON.stringify(bytes.toString('latin1'))} is not "${shape}" to parse5`);
    }
  }
}
console.log(`${count - failed} of ${count} readings as parse5 reads them`);
process.exit(failed > 0 ? 1 : 0);
