// Reads pages as a browser builds them: for each page of LIST (paths relative to ORIG
// and CONVERTED), the tree that parse5 builds of the converted page must be the
// original's, but for our marker comment, our script and the body's onload, and the
// script must run in node with a stand-in Image that asks for every source it names.
// Usage: node tree_check.js ORIG CONVERTED LIST      exit 1 when a page fails
// With TREE_ASKED set to a file, each source asked for goes there as "PAGE SOURCE".
'use strict';
const fs = require('fs');
const path = require('path');
const vm = require('vm');
const { parse } = require('parse5');

const [origDir, convertedDir, listFile] = process.argv.slice(2);

// The encoding a browser takes from the page's first bytes; both forms of a page are
// decoded alike, so an undeclared page is read as windows-1252, which maps every byte.
function declaredEncoding(bytes) {
  const head = bytes.subarray(0, 1024).toString('latin1');
  const declared = head.match(/charset\s*=\s*["']?([A-Za-z0-9_-]+)/i);
  const name = declared ? declared[1].toLowerCase() : 'windows-1252';
  try {
    new TextDecoder(name);
    return name;
  } catch {
    return 'windows-1252';
  }
}

// The tree as lines, one a node, indented by depth; text trimmed, blank text left out.
// What the add tool puts in goes into `ours` instead.
function treeLines(node, depth, lines, ours) {
  for (const child of node.childNodes || []) {
    if (child.nodeName === '#text') {
      const text = child.value.trim();
      if (text) lines.push(`${depth}"${text}"`);
    } else if (child.nodeName === '#comment') {
      if (child.data === ' Tovarine insert ') ours.markers++;
      else lines.push(`${depth}<!--${child.data}-->`);
    } else if (child.nodeName === '#documentType') {
      lines.push(`<!DOCTYPE ${child.name}>`);
    } else if (child.nodeName === 'script' && /function preloadNext\(\)/.test(child.childNodes[0]?.value ?? '')) {
      ours.scripts.push(child.childNodes[0].value);
      // Ours as the add tool writes it: no other attribute (a src would keep it from running).
      const attrs = child.attrs.map((a) => `${a.name}="${a.value}"`).join(' ');
      if (attrs !== 'language="Javascript"') ours.foreign.push(attrs);
    } else {
      const attrs = (child.attrs || []).filter((a) => {
        const onload = child.nodeName === 'body' && a.name === 'onload' && a.value === 'preloadNext()';
        if (onload) ours.onloads++;
        return !onload;
      });
      lines.push(`${depth}<${child.nodeName}${attrs.map((a) => ` ${a.name}="${a.value}"`).join('')}>`);
      treeLines(child.content || child, `${depth} `, lines, ours);
    }
  }
}

// Runs the block and calls its function: the sources asked for, or the error.
function runBlock(script) {
  const asked = [];
  function Image() {
    Object.defineProperty(this, 'src', { set: (value) => asked.push(value) });
  }
  try {
    vm.runInNewContext(`${script}\npreloadNext();`, { Image }, { timeout: 1000 });
  } catch (error) {
    return { asked, error: String(error) };
  }
  return { asked };
}

let pages = 0, failed = 0, images = 0;
for (const page of fs.readFileSync(listFile, 'utf8').split('\n').filter(Boolean)) {
  pages++;
  const original = fs.readFileSync(path.join(origDir, page));
  const converted = fs.readFileSync(path.join(convertedDir, page));
  const decoder = new TextDecoder(declaredEncoding(original));
  const before = [], after = [];
  const none = { markers: 0, scripts: [], onloads: 0, foreign: [] };
  const ours = { markers: 0, scripts: [], onloads: 0, foreign: [] };
  treeLines(parse(decoder.decode(original)), '', before, none);
  treeLines(parse(decoder.decode(converted)), '', after, ours);
  const problems = [];
  if (before.join('\n') !== after.join('\n')) {
    let i = 0;
    while (i < before.length && before[i] === after[i]) i++;
    problems.push(`the tree differs at node ${i}: ${JSON.stringify(before[i])} became ${JSON.stringify(after[i])}`);
  }
  if (ours.scripts.length === 0) problems.push('no preload script in the tree');
  if (ours.markers !== ours.scripts.length) problems.push(`${ours.markers} marker comments, ${ours.scripts.length} scripts`);
  for (const attrs of ours.foreign) problems.push(`our script has the attributes ${attrs}`);
  if (ours.onloads !== 1) problems.push(`${ours.onloads} body onloads of ours`);
  for (const script of ours.scripts) {
    const named = (script.match(/nextImg\d+\.src=/g) || []).length;
    const run = runBlock(script);
    if (run.error) problems.push(`the block throws: ${run.error}`);
    else if (run.asked.length !== named) problems.push(`the block asks for ${run.asked.length} of its ${named} images`);
    images += run.asked.length;
    if (process.env.TREE_ASKED) for (const source of run.asked) fs.appendFileSync(process.env.TREE_ASKED, `${page} ${source}\n`);
  }
  if (problems.length > 0) {
    failed++;
    console.log(`${page}: ${problems.join('; ')}`);
  }
}
console.log(`${pages} pages read, ${images} images asked for, ${failed} failed`);
process.exit(failed > 0 || pages === 0 ? 1 : 0);
